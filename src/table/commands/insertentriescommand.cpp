/*
 * Inserts a block of entries, along with any columns they bring, and removes both on undo. The
 * first run stores the texts and collects one reference per entry; from then on the references
 * alone are put in and taken out.
 */
#include "insertentriescommand.h"

#include "table/tablemodel.h"

#include <numeric>

namespace velmora {

InsertEntriesCommand::InsertEntriesCommand(TableModel &model, QStringView stepKey, qsizetype row,
                                           std::vector<QStringList> entries, QStringList newColumns)
    : TableCommand(model, stepKey), m_row(row), m_firstColumn(model.table().columnCount()),
      m_newColumns(std::move(newColumns)), m_entries(std::move(entries)) {
    // Counts the references the step will keep, not the texts, which are freed after the first
    // run. The member is asked for its size because the parameter has been moved from.
    setHeldBytes(qint64(m_entries.size()) * qint64(sizeof(Table::EntryRef)));
}

// Row 5 with three references gives 5, 6, 7. The list is empty until the first run has filled the
// references.
std::vector<qsizetype> InsertEntriesCommand::rows() const {
    std::vector<qsizetype> out(m_refs.size());
    std::iota(out.begin(), out.end(), m_row);
    return out;
}

void InsertEntriesCommand::apply() {
    for (qsizetype i = 0; i < m_newColumns.size(); ++i)
        model().insertColumn(m_firstColumn + int(i),
                             Column{Table::storableText(m_newColumns[i]), Table::defaultColumnWidth,
                                    ColumnType::Text});
    if (m_refs.empty()) {
        const qsizetype count = qsizetype(m_entries.size());
        model().insertEntries(m_row, m_entries);
        m_refs.reserve(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            m_refs.push_back(model().table().entryRef(m_row + i));
        freeNow(m_entries);
        return;
    }
    model().insertEntryRefs(rows(), m_refs);
}

void InsertEntriesCommand::revert() {
    // The columns then go from right to left, so that erasing one does not shift those still to be
    // erased: with two added at 3, first 4, then 3.
    model().removeEntries(rows());
    // The entries never held texts there before; any that held some beyond the last
    // column keep them, as when a column added by hand goes again.
    for (qsizetype i = m_newColumns.size() - 1; i >= 0; --i)
        model().eraseColumn(m_firstColumn + int(i));
}

} // namespace velmora
