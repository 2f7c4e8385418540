#pragma once

#include "tooldialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmora {

class StringTable;
class Table;

// `editcolumn`: the column to rename and the title typed for it, taken as it stands
// (an empty title too); accepted by Edit, and the owner renames. The first column is
// chosen at opening; choosing another does not fill in its title. The close box
// leaves without a change.
class EditColumnDialog : public ToolDialog {
    Q_OBJECT

public:
    EditColumnDialog(const Table &table, const StringTable &strings, QWidget *parent = nullptr);

    int column() const; // -1: none chosen
    QString title() const;

private:
    QComboBox *m_columns;
    QLineEdit *m_title;
    QPushButton *m_edit;
};

} // namespace velmora
