/*
 * Swaps a column's title between the old text, read from the model at construction, and the new
 * one, so the step must be built before the title changes.
 */
#include "renamecolumncommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

RenameColumnCommand::RenameColumnCommand(TableModel &model, int column, const QString &title)
    : TableCommand(model, key::renamecolumn_step), m_column(column),
      m_before(model.table().columnTitle(column)), m_after(title) {}

void RenameColumnCommand::apply() {
    model().setColumnTitle(m_column, m_after);
}

void RenameColumnCommand::revert() {
    model().setColumnTitle(m_column, m_before);
}

} // namespace velmora
