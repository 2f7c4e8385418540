#include "sortcommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

SortCommand::SortCommand(TableModel &model, std::vector<qsizetype> order)
    : TableCommand(model, key::sort_step), m_order(std::move(order)) {
    setHeldBytes(qint64(m_order.size() * sizeof(qsizetype)));
}

void SortCommand::apply() {
    model().reorder(m_order);
}

void SortCommand::revert() {
    model().unorder(m_order);
}

} // namespace velmora
