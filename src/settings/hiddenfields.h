#pragma once

#include "fixedtexts.h"

#include <QString>

namespace velmora {

// The main window's four hidden fields, `Text1` to `Text4`: state shared by the
// start-up, the dialogs and the shutdown. Each is held as text, so that
// a value the settings file holds but the program cannot use goes back out unchanged.
struct HiddenFields {
    QString languageName = fixedtexts::englishLanguage.toString(); // `Text1`
    QString tableColourIndex = QStringLiteral("0");                // `Text2`
    QString textColourIndex = QStringLiteral("1");                 // `Text3`
    QString gridLines = QStringLiteral("1");                       // `Text4`: "1" or "0"
};

} // namespace velmora
