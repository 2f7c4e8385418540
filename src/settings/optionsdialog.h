#pragma once

#include "app/windowcontext.h"

#include <QDialog>

namespace velmora {

// The Options dialog (`options`): table colour, text colour, grid lines, font and
// interface language, written at once onto the table view and the hidden fields.
class OptionsDialog : public QDialog {
    Q_OBJECT

public:
    explicit OptionsDialog(WindowContext &context, QWidget *parent = nullptr);
    ~OptionsDialog() override;

    // The red "Error on load" mark of the language-file check.
    void markLoadError();
    void clearLoadError();

private:
    struct Ui;
    Ui *m_ui;
    WindowContext &m_context;
};

} // namespace velmora
