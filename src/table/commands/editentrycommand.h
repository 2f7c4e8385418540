#pragma once

#include "tablecommand.h"

#include "table/table.h"

#include <QStringList>

namespace velmora {

// Undoes new texts of an entry (a confirmed edit dialog, or a cell edited in place):
// gives the entry its old texts back.
class EditEntryCommand : public TableCommand {
public:
    EditEntryCommand(TableModel &model, qsizetype row, const QStringList &fields);

    // An entry's texts `before` with the texts `set` for the columns from the first on;
    // where the entry held fewer texts, only a non-empty one extends it.
    static QStringList withTextsSet(const QStringList &before, const QStringList &set);

protected:
    void apply() override;
    void revert() override;

private:
    qsizetype m_row;
    QStringList m_fields; // until the first run stores them
    Table::EntryRef m_before;
    Table::EntryRef m_after{};
    bool m_once = false;
};

} // namespace velmora
