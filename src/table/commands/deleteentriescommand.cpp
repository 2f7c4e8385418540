/*
 * Removes the rows as one step and puts them back from references taken on construction, while the
 * rows still stand in the table.
 */
#include "deleteentriescommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

DeleteEntriesCommand::DeleteEntriesCommand(TableModel &model, std::vector<qsizetype> rows)
    : TableCommand(model, key::deleteentries_step), m_rows(std::move(rows)) {
    m_refs.reserve(m_rows.size());
    for (qsizetype row : m_rows)
        m_refs.push_back(model.table().entryRef(row));
    // Counts only the two lists, not the texts of the entries.
    setHeldBytes(qint64(m_rows.size()) * qint64(sizeof(Table::EntryRef) + sizeof(qsizetype)));
}

void DeleteEntriesCommand::apply() {
    model().removeEntries(m_rows);
}

void DeleteEntriesCommand::revert() {
    model().insertEntryRefs(m_rows, m_refs);
}

} // namespace velmora
