#pragma once

#include "platform/prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// Answers the program's prompts from a script and records what was asked, so GUI
// tests run without modal loops. An unscripted prompt is answered like a cancel.
class ScriptedPrompts : public velmora::Prompts {
public:
    struct Asked {
        enum Kind { Message, Input, OpenFile, SaveFile } kind;
        QString text; // message text or prompt
        QString title;
        int flags = 0;
        QString folder;
        QStringList filters;
    };

    QList<int> messageAnswers; // e.g. velmora::msgbox::resultYes
    QStringList inputAnswers;  // texts; empty means Cancel
    QStringList fileAnswers;   // paths; empty means Cancel
    QList<Asked> asked;

    int messageBox(const QString &text, int flags, const QString &title) override {
        asked.append({Asked::Message, text, title, flags, {}, {}});
        if (!messageAnswers.isEmpty())
            return messageAnswers.takeFirst();
        return (flags & velmora::msgbox::yesNo) ? velmora::msgbox::resultNo
                                                : velmora::msgbox::resultOk;
    }
    QString inputBox(const QString &prompt, const QString &title) override {
        asked.append({Asked::Input, prompt, title, 0, {}, {}});
        return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
    }
    QString openFileName(const QString &title, const QString &folder,
                         const QStringList &filters) override {
        asked.append({Asked::OpenFile, {}, title, 0, folder, filters});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString saveFileName(const QString &title, const QString &folder,
                         const QStringList &filters) override {
        asked.append({Asked::SaveFile, {}, title, 0, folder, filters});
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    QList<Asked> messages() const {
        QList<Asked> out;
        for (const Asked &a : asked) {
            if (a.kind == Asked::Message)
                out.append(a);
        }
        return out;
    }
};
