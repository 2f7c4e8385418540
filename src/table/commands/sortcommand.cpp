#include "sortcommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

SortCommand::SortCommand(TableModel &model, std::vector<qsizetype> order)
    : TableCommand(model, key::sort_step), m_order(std::move(order)) {
    setHeldBytes(qint64(m_order.size() * sizeof(Table::EntryRef)));
}

void SortCommand::apply() {
    if (!m_once) {
        m_other = model().reorder(m_order);
        m_order = {};
        m_once = true;
        return;
    }
    model().swapOrder(m_other);
}

void SortCommand::revert() {
    model().swapOrder(m_other);
}

} // namespace velmora
