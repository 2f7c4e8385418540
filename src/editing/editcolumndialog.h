#pragma once

#include "tooldialog.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace velmora {

struct WindowContext;

// `editcolumn`: gives the chosen column the typed title, taken as it stands (an
// empty title too). The first column is chosen at opening; choosing another does
// not fill in its title. The close box leaves without a change.
class EditColumnDialog : public ToolDialog {
    Q_OBJECT

public:
    explicit EditColumnDialog(WindowContext &context, QWidget *parent = nullptr);

private:
    void edit();

    WindowContext &m_context;
    QComboBox *m_columns;
    QLineEdit *m_title;
    QPushButton *m_edit;
};

} // namespace velmora
