#include "aboutdialog.h"

#include "settings/fixedtexts.h"

#include <QDesktopServices>
#include <QUrl>

namespace velmora {

void openOfficialSite() {
    // Whether a browser opened is not examined: there is nothing useful to report.
    QDesktopServices::openUrl(QUrl(fixedtexts::officialSiteUrl.toString()));
}

} // namespace velmora
