#pragma once

#include "tablecommand.h"

#include "table/table.h"

namespace velmora {

// Undoes deleting an entry: puts it back in its place.
class DeleteEntryCommand : public TableCommand {
public:
    DeleteEntryCommand(TableModel &model, qsizetype row);

protected:
    void apply() override;
    void revert() override;

private:
    qsizetype m_row;
    Table::EntryRef m_ref;
};

} // namespace velmora
