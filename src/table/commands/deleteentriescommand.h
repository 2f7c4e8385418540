#pragma once

#include "tablecommand.h"

#include "table/table.h"

#include <vector>

namespace velmora {

// Undoes deleting several entries at once (Delete selected entry over a selection of
// many, Cut): puts every one back in its place, as one step.
class DeleteEntriesCommand : public TableCommand {
public:
    // `rows`: positions in the table, rising, each once.
    DeleteEntriesCommand(TableModel &model, std::vector<qsizetype> rows);

protected:
    void apply() override;
    void revert() override;

private:
    std::vector<qsizetype> m_rows;
    std::vector<Table::EntryRef> m_refs; // the entries' bytes stay in the arenas
};

} // namespace velmora
