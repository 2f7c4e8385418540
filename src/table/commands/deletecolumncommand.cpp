#include "deletecolumncommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

DeleteColumnCommand::DeleteColumnCommand(TableModel &model, int column)
    : TableCommand(model, key::deletecolumn_step), m_column(column),
      m_removed(model.table().column(column)) {
    // Both sides of the step are kept: the table's texts once more.
    setHeldBytes(model.table().entryBytes());
}

void DeleteColumnCommand::apply() {
    if (!m_once) {
        m_other = model().removeColumn(m_column);
        m_once = true;
        return;
    }
    model().swapEntries(m_other);
    model().eraseColumn(m_column);
}

void DeleteColumnCommand::revert() {
    model().swapEntries(m_other);
    model().insertColumn(m_column, m_removed);
}

} // namespace velmora
