#pragma once

#include "scriptedprompts.h"
#include "table/windowcontext.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QTemporaryDir>

#include <utility>

// The main window's state a dialog works on: the table view with its model, the
// hidden fields, the prompts and a program folder of its own for language files.
struct DialogFixture {
    QTemporaryDir folder;
    velmora::TableModel model;
    velmora::TableView view;
    velmora::HiddenFields fields;
    velmora::KeptTexts kept;
    ScriptedPrompts prompts;
    velmora::WindowContext context;

    DialogFixture() {
        view.setTableModel(&model);
        context.listView = &view;
        context.model = &model;
        context.fields = &fields;
        context.kept = &kept;
        context.prompts = &prompts;
        context.programFolder = folder.path();
    }

    // Puts the program's own language file of `language` beside the fixture's program;
    // false when the program has none.
    bool installLanguageFile(const QString &language) {
        QDir().mkpath(context.languagesFolder());
        const QString source = QDir(QStringLiteral(VELMORA_SOURCE_DIR "/languages"))
                                   .filePath(language + QStringLiteral(".lng"));
        return QFile::copy(
            source, velmora::StringTable::languageFilePath(context.languagesFolder(), language));
    }

    // Writes the language file of `language` with the given keys.
    void writeLanguageFile(const QString &language,
                           const QList<std::pair<QStringView, QString>> &values) {
        QDir().mkpath(context.languagesFolder());
        QFile file(velmora::StringTable::languageFilePath(context.languagesFolder(), language));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write a language file");
        QByteArray bytes = "[Data]\r\n";
        for (const auto &[key, value] : values)
            bytes += key.toUtf8() + '=' + value.toUtf8() + "\r\n";
        file.write(bytes);
    }
};

// The labels and buttons of a shown dialog whose caption does not fit them, with the
// size they have and the size they need.
inline QStringList cutCaptions(QWidget *dialog) {
    QStringList cut;
    const auto controls = dialog->findChildren<QWidget *>();
    for (QWidget *w : controls) {
        const auto *label = qobject_cast<QLabel *>(w);
        if (!w->isVisible() || (!label && !qobject_cast<QAbstractButton *>(w)))
            continue;
        const QSize need = label && label->wordWrap() ? QSize(label->minimumSizeHint().width(),
                                                              label->heightForWidth(label->width()))
                                                      : w->sizeHint();
        if (w->width() < need.width() || w->height() < need.height())
            cut.append(QStringLiteral("%1 %2x%3 needs %4x%5")
                           .arg(w->objectName())
                           .arg(w->width())
                           .arg(w->height())
                           .arg(need.width())
                           .arg(need.height()));
    }
    return cut;
}

// Whether the dialog is wide enough for its title bar to show the whole title: the
// title in bold, a size up as title bars draw it, and room for the buttons.
inline bool titleFits(const QWidget *dialog) {
    QFont font = dialog->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    constexpr int buttons = 3 * 20;
    return dialog->width() >= QFontMetrics(font).horizontalAdvance(dialog->windowTitle()) + buttons;
}
