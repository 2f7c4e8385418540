#pragma once

#include "tooldialog.h"

class QComboBox;
class QPushButton;

namespace velmora {

struct WindowContext;

// `deletecolumn`: removes the chosen column together with the entries' texts in
// it. No column is chosen at opening, and Delete stays disabled until one is. The
// close box leaves without a change.
class DeleteColumnDialog : public ToolDialog {
    Q_OBJECT

public:
    explicit DeleteColumnDialog(WindowContext &context, QWidget *parent = nullptr);

private:
    void remove();

    WindowContext &m_context;
    QComboBox *m_columns;
    QPushButton *m_delete;
};

} // namespace velmora
