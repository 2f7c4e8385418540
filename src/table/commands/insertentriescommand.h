#pragma once

#include "tablecommand.h"

#include "table/table.h"

#include <QStringList>

#include <vector>

namespace velmora {

// Undoes putting new entries in at a place (Insert entry, Paste), with the columns
// they brought: takes them away again, as one step.
class InsertEntriesCommand : public TableCommand {
public:
    // The entries go in at `row` (a position in the table); `newColumns` are added at
    // the right end first.
    InsertEntriesCommand(TableModel &model, QStringView stepKey, qsizetype row,
                         std::vector<QStringList> entries, QStringList newColumns = {});

    qsizetype firstRow() const { return m_row; }

protected:
    void apply() override;
    void revert() override;

private:
    std::vector<qsizetype> rows() const;

    qsizetype m_row;
    int m_firstColumn;
    QStringList m_newColumns;
    std::vector<QStringList> m_entries; // until the first run stores them
    std::vector<Table::EntryRef> m_refs;
};

} // namespace velmora
