#pragma once

#include "tablecommand.h"

#include "table/table.h"

namespace velmora {

// Undoes adding a column at the end: takes the column away again.
class AddColumnCommand : public TableCommand {
public:
    AddColumnCommand(TableModel &model, const QString &title);

protected:
    void apply() override;
    void revert() override;

private:
    int m_at;
    Column m_column;
};

} // namespace velmora
