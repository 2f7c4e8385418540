#pragma once

#include "app/windowcontext.h"
#include "sysinfo.h"

#include <QDialog>

namespace velmora {

// What the system-information button uses; the system's own unless a test gives others.
struct SysInfoServices {
    const Registry *registry = nullptr;
    Shell *shell = nullptr;
    SysInfoLookup lookup = sysinfo::nativeLookup();

    static SysInfoServices system();
};

// The About dialog (`about`) with its system-information button. Its texts are
// looked up in the current language each time it is made.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(WindowContext &context, QWidget *parent = nullptr);
    AboutDialog(WindowContext &context, const SysInfoServices &services, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void cmdSysInfo_Click();

    WindowContext &m_context;
    SysInfoServices m_services;
};

// Opens the official web site in the user's browser.
void openOfficialSite();

} // namespace velmora
