#pragma once

#include <QStringList>
#include <QStringView>

namespace velmora {

// The faces that display each of the Options dialog's four fonts where the system
// lacks it, best first: metric-compatible or similar ones from the free font
// packages the program installs.
QStringList fontSubstitutes(QStringView fontName);

// Registers those substitutes with Qt; the fonts keep their names everywhere
// else (the table view, the settings file). Call once at start, after the
// application object exists.
void registerFontSubstitutions();

} // namespace velmora
