/*
 * Swaps the table's entries with m_other, which starts out empty, so the same swap deletes them
 * and gives them back.
 */
#include "deleteallentriescommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

DeleteAllEntriesCommand::DeleteAllEntriesCommand(TableModel &model)
    : TableCommand(model, key::deleteallentries_step) {
    setHeldBytes(model.table().entryBytes());
}

void DeleteAllEntriesCommand::apply() {
    model().swapEntries(m_other);
}

void DeleteAllEntriesCommand::revert() {
    model().swapEntries(m_other);
}

} // namespace velmora
