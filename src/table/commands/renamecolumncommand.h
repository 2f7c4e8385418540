#pragma once

#include "tablecommand.h"

#include <QString>

namespace velmora {

// Undoes a new column title: gives the column its old title back.
class RenameColumnCommand : public TableCommand {
public:
    RenameColumnCommand(TableModel &model, int column, const QString &title);

protected:
    void apply() override;
    void revert() override;

private:
    int m_column;
    QString m_before;
    QString m_after;
};

} // namespace velmora
