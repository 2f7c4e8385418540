#pragma once

#include "dialogfixture.h"

#include <QList>
#include <QStringList>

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

    // Writes the language file of the current interface language.
    void writeLanguageFile(const QList<std::pair<QStringView, QString>> &values) {
        DialogFixture::writeLanguageFile(fields.languageName, values);
    }
};
