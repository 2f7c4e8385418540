/*
 * Sorts the table once through reorder(), then undoes and redoes by exchanging the table's order
 * with the one held here.
 */
#include "sortcommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

SortCommand::SortCommand(TableModel &model, const EntryOrder &order)
    : SortCommand(model, TableModel::prepareOrder(model.table(), order)) {}

SortCommand::SortCommand(TableModel &model, TableModel::PreparedOrder order)
    : TableCommand(model, key::sort_step), m_order(std::move(order)) {
    setHeldBytes(m_order.rows.bytes());
}

void SortCommand::apply() {
    if (!m_once) {
        m_other = model().reorder(m_order);
        m_once = true;
        return;
    }
    model().swapOrder(m_other);
}

void SortCommand::revert() {
    // The same call as in a later apply(), so the two must alternate: running one twice would flip
    // the order back.
    model().swapOrder(m_other);
}

} // namespace velmora
