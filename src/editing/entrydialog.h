#pragma once

#include "tooldialog.h"

#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace velmora {

struct WindowContext;

// The entry dialog, `newentry` or `editentry` by its mode: the user picks a column,
// types its text and presses "Set field text", which keeps the text in the dialog's
// field list and moves on to the next column, wrapping from the last to the first.
// Only the confirm button writes the field list into the table, and only texts set
// this way; Cancel and the close box change nothing.
class EntryDialog : public ToolDialog {
    Q_OBJECT

public:
    enum class Mode { New, Edit };

    // An Edit dialog works on `entry` (a position in the table); a New dialog
    // appends a new entry and ignores it.
    EntryDialog(WindowContext &context, Mode mode, qsizetype entry = -1, QWidget *parent = nullptr);

    // The texts prepared so far, one per column.
    const QStringList &fieldTexts() const { return m_fields; }

private:
    void applyCaptions();
    void loadFields();
    void setFieldText();
    void chooseFirstColumn();
    // Shows column `index` in the column list and its prepared text in the text box.
    void chooseColumn(int index);
    void confirm();

    WindowContext &m_context;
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
