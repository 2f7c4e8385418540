#pragma once

#include "tablecommand.h"

#include "table/table.h"

#include <QStringList>

namespace velmora {

// Undoes adding an entry at the end: takes the entry away again.
class AddEntryCommand : public TableCommand {
public:
    AddEntryCommand(TableModel &model, const QStringList &fields);

protected:
    void apply() override;
    void revert() override;

private:
    qsizetype m_row;
    QStringList m_fields; // until the first run stores them
    Table::EntryRef m_ref{};
    bool m_once = false;
};

} // namespace velmora
