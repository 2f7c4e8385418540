#pragma once

#include "tooldialog.h"

class QComboBox;
class QPushButton;

namespace velmora {

class StringTable;
class Table;

// `deletecolumn`: the column to remove, with the entries' texts in it; accepted by
// Delete, and the owner removes it. No column is chosen at opening, and Delete stays
// disabled until one is. The close box leaves without a change.
class DeleteColumnDialog : public ToolDialog {
    Q_OBJECT

public:
    DeleteColumnDialog(const Table &table, const StringTable &strings, QWidget *parent = nullptr);

    int column() const; // -1: none chosen

private:
    QComboBox *m_columns;
    QPushButton *m_delete;
};

} // namespace velmora
