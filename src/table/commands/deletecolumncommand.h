#pragma once

#include "tablecommand.h"

#include "table/table.h"

namespace velmora {

// Undoes deleting a column: gives back the column and every entry's text in it.
class DeleteColumnCommand : public TableCommand {
public:
    DeleteColumnCommand(TableModel &model, int column);

protected:
    void apply() override;
    void revert() override;

private:
    int m_column;
    Column m_removed;
    // The entries of the other side of the step: as they were before it while it is
    // done, as the step left them while it is undone, so that a redo gives the very
    // same entries (later steps point into them).
    Table::Entries m_other;
    bool m_once = false;
};

} // namespace velmora
