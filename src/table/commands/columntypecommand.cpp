/*
 * Switches a column between two types; the old one is read from the table on construction, before
 * apply() first replaces it.
 */
#include "columntypecommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

ColumnTypeCommand::ColumnTypeCommand(TableModel &model, int column, ColumnType type)
    : TableCommand(model, key::columntype_step), m_column(column),
      m_before(model.table().columnType(column)), m_after(type) {}

void ColumnTypeCommand::apply() {
    model().setColumnType(m_column, m_after);
}

void ColumnTypeCommand::revert() {
    model().setColumnType(m_column, m_before);
}

} // namespace velmora
