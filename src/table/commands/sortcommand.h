#pragma once

#include "tablecommand.h"

#include "table/table.h"
#include "table/tablemodel.h"

#include <vector>

namespace velmora {

// Undoes a sort: puts the entries back in the order before it.
class SortCommand : public TableCommand {
public:
    // `order`: entry i becomes the entry at order[i] before the sort.
    SortCommand(TableModel &model, const EntryOrder &order);
    // The same order, prepared off the window's thread (TableModel::prepareOrder).
    SortCommand(TableModel &model, TableModel::PreparedOrder order);

protected:
    void apply() override;
    void revert() override;

private:
    TableModel::PreparedOrder m_order; // until the first run
    // The entries' references in the order of the other side of the step: a swap
    // goes back and forth at once, for 12 bytes an entry.
    Table::Order m_other;
    bool m_once = false;
};

} // namespace velmora
