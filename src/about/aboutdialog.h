#pragma once

#include "platform/prompts.h"
#include "settings/stringtable.h"
#include "sysinfo.h"

#include <QDialog>
#include <QUrl>

#include <functional>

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
    AboutDialog(const StringTable &strings, Prompts &prompts, QWidget *parent = nullptr);
    AboutDialog(const StringTable &strings, Prompts &prompts, const SysInfoServices &services,
                QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSystemInformation();

    Prompts &m_prompts;
    SysInfoServices m_services;
};

// Opens an address in the user's browser; true when the browser was started.
using UrlOpener = std::function<bool(const QUrl &)>;

// Opens `url` with `open` (the desktop's browser when empty); when that fails, a
// message gives the address so that the user can copy it.
bool openInBrowser(const QUrl &url, Prompts &prompts, const StringTable &strings,
                   const UrlOpener &open = {});
// Opens the official web site in the user's browser, as above.
void openOfficialSite(Prompts &prompts, const StringTable &strings, const UrlOpener &open = {});

} // namespace velmora
