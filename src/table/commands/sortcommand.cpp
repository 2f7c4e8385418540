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
    // The inverse lives only while it is used: the step keeps one order.
    std::vector<qsizetype> back(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i)
        back[size_t(m_order[i])] = qsizetype(i);
    model().reorder(back);
}

} // namespace velmora
