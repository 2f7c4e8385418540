#pragma once

#include "tablecommand.h"

#include "table/table.h"

#include <QStringList>

#include <vector>

namespace velmora {

// Undoes Replace and Replace all: gives every entry whose texts were replaced its
// old texts back, all in one step.
class ReplaceCommand : public TableCommand {
public:
    ReplaceCommand(TableModel &model, std::vector<qsizetype> rows, std::vector<QStringList> fields);

protected:
    void apply() override;
    void revert() override;

private:
    std::vector<qsizetype> m_rows;
    std::vector<QStringList> m_fields; // until the first run stores them
    std::vector<Table::EntryRef> m_before;
    std::vector<Table::EntryRef> m_after;
};

} // namespace velmora
