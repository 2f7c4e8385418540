#pragma once

#include "dialogfixture.h"

#include "editing/editcommands.h"

#include <QList>
#include <QStringList>
#include <QTest>

// The shared dialog fixture with helpers to fill the table and read it back.
struct EditingFixture : DialogFixture {
    const velmora::Table &table() const { return model.table(); }

    // Columns with the given titles and entries with the given texts (an entry may
    // hold fewer texts than there are columns).
    void fill(const QStringList &titles, const QList<QStringList> &entries) {
        for (const QString &title : titles)
            model.addColumn(title);
        for (const QStringList &entry : entries)
            model.addEntry(entry);
    }

    QList<QStringList> allFields() const {
        QList<QStringList> out;
        for (qsizetype row = 0; row < table().entryCount(); ++row)
            out.append(table().fields(row));
        return out;
    }

    QStringList titles() const {
        QStringList out;
        for (int c = 0; c < table().columnCount(); ++c)
            out.append(table().columnTitle(c));
        return out;
    }

    // Runs an Edit command with its dialog worked by `use` in place of the user, and
    // returns once the command has applied what the dialog carried.
    template <typename Dialog, typename Use>
    void throughCommand(void (velmora::EditCommands::*command)(), Use &&use) {
        velmora::EditCommands commands(context);
        bool opened = false;
        commands.setDialogRunner([&](QDialog &dialog) {
            auto *d = qobject_cast<Dialog *>(&dialog);
            QVERIFY(d);
            opened = true;
            use(*d);
        });
        (commands.*command)();
        QVERIFY(opened);
    }

    // Writes the language file of the current interface language.
    void writeLanguageFile(const QList<std::pair<QStringView, QString>> &values) {
        DialogFixture::writeLanguageFile(fields.languageName, values);
    }
};
