#pragma once

#include "tablecommand.h"

#include "table/table.h"

namespace velmora {

// Undoes deleting all entries: gives them back, with the arenas holding their bytes.
class DeleteAllEntriesCommand : public TableCommand {
public:
    explicit DeleteAllEntriesCommand(TableModel &model);

protected:
    void apply() override;
    void revert() override;

private:
    // The entries of the other side of the step (see DeleteColumnCommand).
    Table::Entries m_other;
};

} // namespace velmora
