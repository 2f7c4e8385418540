#pragma once

#include <QIcon>
#include <QPixmap>

namespace velmora {

// The program's icon, drawn from the SVG artwork built into the program.
QPixmap programPixmap(int size);
// The same at the usual icon sizes, for windows.
QIcon programIcon();

} // namespace velmora
