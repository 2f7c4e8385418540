#pragma once

#include "tooldialog.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velmora {

class StringTable;
class Table;

// The entry dialog, `newentry` or `editentry` by its mode: the user picks a column,
// types its text and presses "Set field text", which keeps the text in the dialog's
// field list and moves on to the next column, wrapping from the last to the first.
// The confirm button accepts the dialog, and the owner writes the field list into the
// table: only texts set this way. Cancel and the close box change nothing.
class EntryDialog : public ToolDialog {
    Q_OBJECT

public:
    enum class Mode { New, Edit };

    // An Edit dialog loads `entry` (a position in `table`); a New dialog starts empty
    // and ignores it.
    EntryDialog(const Table &table, const StringTable &strings, Mode mode, qsizetype entry = -1,
                QWidget *parent = nullptr);

    // The texts prepared so far, one per column.
    const QStringList &fieldTexts() const { return m_fields; }

private:
    void applyCaptions(const StringTable &strings);
    void loadFields(const Table &table);
    void setFieldText();
    void chooseFirstColumn();
    // Shows column `index` in the column list and its prepared text in the text box.
    void chooseColumn(int index);

    Mode m_mode;
    qsizetype m_entry;
    QStringList m_fields;

    QLabel *m_columnLabel;
    QComboBox *m_columns;
    QLabel *m_textLabel;
    QLineEdit *m_text;
    QPushButton *m_set;
    QTreeWidget *m_fieldList;
    QPushButton *m_cancel;
    QPushButton *m_confirm;
};

} // namespace velmora
