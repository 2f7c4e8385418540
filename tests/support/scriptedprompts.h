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
        enum Kind { Message, Input, OpenFile, SaveFile, Choice } kind;
        QString text; // message text or prompt
        QString title;
        int flags = 0;
        QString folder;
        QStringList filters; // the file filters, or a choice's buttons
    };

    QList<int> messageAnswers; // e.g. velmora::msgbox::resultYes
    QStringList inputAnswers;  // texts; empty means Cancel
    QStringList fileAnswers;   // paths; empty means Cancel
    QList<int> choiceAnswers;  // button positions; unscripted means the last button
    QList<int> filterAnswers;  // a save dialog's chosen file type; unscripted keeps the one shown
    QList<int> shownFilters;   // the file type each save dialog showed first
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
    QString saveFileName(const QString &title, const QString &folder, const QStringList &filters,
                         int *chosenFilter = nullptr) override {
        asked.append({Asked::SaveFile, {}, title, 0, folder, filters});
        const int shownFirst = chosenFilter ? *chosenFilter : 0;
        shownFilters.append(shownFirst);
        const int chosen = filterAnswers.isEmpty() ? shownFirst : filterAnswers.takeFirst();
        if (chosenFilter)
            *chosenFilter = chosen;
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }

    int choose(const QString &text, const QString &title, const QStringList &buttons) override {
        asked.append({Asked::Choice, text, title, 0, {}, buttons});
        return choiceAnswers.isEmpty() ? int(buttons.size()) - 1 : choiceAnswers.takeFirst();
    }

    QList<Asked> ofKind(Asked::Kind kind) const {
        QList<Asked> out;
        for (const Asked &a : asked) {
            if (a.kind == kind)
                out.append(a);
        }
        return out;
    }
    QList<Asked> messages() const { return ofKind(Asked::Message); }
    QList<Asked> choices() const { return ofKind(Asked::Choice); }
};
