#pragma once

#include <QSize>

class QWidget;

namespace velmora {

// Design sizes are in twips (1/1440 inch); at 96 dots per inch 15 twips make a pixel.
constexpr int twipsToPixels(int twips) {
    return twips / 15;
}
constexpr QSize twipsToPixels(int widthTwips, int heightTwips) {
    return QSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips));
}

// The width a window needs for its title bar to show its whole title.
int titleBarWidth(const QWidget *window);

// Places a top-level window in the middle of the screen it is on.
void centerOnScreen(QWidget *window);

} // namespace velmora
