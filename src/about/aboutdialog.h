#pragma once

#include "app/windowcontext.h"

#include <QDialog>

namespace velmora {

// The About dialog (`about`) with its system-information button.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(WindowContext &context, QWidget *parent = nullptr);
};

// Opens the official web site in the user's browser.
void openOfficialSite();

} // namespace velmora
