/*
 * Replaces the texts of many entries as one step. The rows, the new texts and both lists of
 * references run in parallel: index i means the same entry in each, so their order must not
 * change.
 */
#include "replacecommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

ReplaceCommand::ReplaceCommand(TableModel &model, std::vector<qsizetype> rows,
                               std::vector<QStringList> fields)
    : TableCommand(model, key::replace_step), m_rows(std::move(rows)), m_fields(std::move(fields)) {
    m_before.reserve(m_rows.size());
    for (qsizetype row : m_rows)
        m_before.push_back(model.table().entryRef(row));
    // The new texts go into the arenas; the step keeps two references an entry.
    setHeldBytes(qint64(m_rows.size()) * qint64(2 * sizeof(Table::EntryRef) + sizeof(qsizetype)));
}

void ReplaceCommand::apply() {
    // An empty list of new references marks the first run. With no rows it would stay empty for
    // good, so that case goes straight to the call below, with empty lists.
    if (m_after.empty() && !m_rows.empty()) {
        model().setFieldsOfEntries(m_rows, m_fields);
        m_after.reserve(m_rows.size());
        for (qsizetype row : m_rows)
            m_after.push_back(model().table().entryRef(row));
        freeNow(m_fields);
        return;
    }
    model().setEntryRefs(m_rows, m_after);
}

void ReplaceCommand::revert() {
    model().setEntryRefs(m_rows, m_before);
}

} // namespace velmora
