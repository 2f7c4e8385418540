#pragma once

#include "tablecommand.h"

#include <vector>

namespace velmora {

// Undoes a sort: puts the entries back in the order before it.
class SortCommand : public TableCommand {
public:
    // `order`: entry i becomes the entry at order[i] before the sort.
    SortCommand(TableModel &model, std::vector<qsizetype> order);

protected:
    void apply() override;
    void revert() override;

private:
    std::vector<qsizetype> m_order;
};

} // namespace velmora
