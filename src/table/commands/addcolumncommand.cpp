#include "addcolumncommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

AddColumnCommand::AddColumnCommand(TableModel &model, const QString &title)
    : TableCommand(model, key::addcolumn_step),
      m_at(model.table().columnCount()), m_column{Table::storableText(title),
                                                  Table::defaultColumnWidth, ColumnType::Text} {}

void AddColumnCommand::apply() {
    model().insertColumn(m_at, m_column);
}

void AddColumnCommand::revert() {
    // Entries never hold a text there yet: those that do held it beyond the last
    // column before, and keep it.
    model().eraseColumn(m_at);
}

} // namespace velmora
