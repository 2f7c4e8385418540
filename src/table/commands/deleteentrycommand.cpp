/*
 * Deletes one entry and puts it back on undo, keeping only its row and its reference rather than a
 * copy of its texts.
 */
#include "deleteentrycommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

// The reference must be taken here, while the entry still stands at that row.
DeleteEntryCommand::DeleteEntryCommand(TableModel &model, qsizetype row)
    : TableCommand(model, key::deleteentry_step), m_row(row), m_ref(model.table().entryRef(row)) {}

void DeleteEntryCommand::apply() {
    model().removeEntry(m_row);
}

void DeleteEntryCommand::revert() {
    model().insertEntryRef(m_row, m_ref);
}

} // namespace velmora
