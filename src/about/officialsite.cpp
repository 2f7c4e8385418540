#include "aboutdialog.h"

#include "settings/fixedtexts.h"

#include <QDesktopServices>
#include <QDir>

using namespace Qt::StringLiterals;

namespace velmora {

bool openInBrowser(const QUrl &url, Prompts &prompts, const StringTable &strings,
                   const UrlOpener &open) {
    if (open ? open(url) : QDesktopServices::openUrl(url))
        return true;
    // With no browser to start, the user can still copy the address from the message.
    const QString address =
        url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    prompts.messageBox(strings.text(key::nobrowser_msgbox) + u"\n\n"_s + address, msgbox::warning);
    return false;
}

void openOfficialSite(Prompts &prompts, const StringTable &strings, const UrlOpener &open) {
    openInBrowser(QUrl(fixedtexts::officialSiteUrl.toString()), prompts, strings, open);
}

} // namespace velmora
