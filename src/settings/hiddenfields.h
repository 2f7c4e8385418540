#pragma once

#include "fixedtexts.h"

#include <QString>

namespace velmora {

// The main window's four hidden fields: state shared by the start-up, the dialogs
// and the shutdown, each held as text.
struct HiddenFields {
    QString Text1 = fixedtexts::englishLanguage.toString(); // interface language name
    QString Text2 = QStringLiteral("0");                    // table colour index
    QString Text3 = QStringLiteral("1");                    // text colour index
    QString Text4 = QStringLiteral("1");                    // grid lines "1" or "0"
};

} // namespace velmora
