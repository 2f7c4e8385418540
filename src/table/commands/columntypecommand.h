#pragma once

#include "tablecommand.h"

#include "table/table.h"

namespace velmora {

// Undoes a column's new sort type (text, number, date): gives the old one back.
class ColumnTypeCommand : public TableCommand {
public:
    ColumnTypeCommand(TableModel &model, int column, ColumnType type);

protected:
    void apply() override;
    void revert() override;

private:
    int m_column;
    ColumnType m_before;
    ColumnType m_after;
};

} // namespace velmora
