#include "dialoggeometry.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace velmora {

void centerOnScreen(QWidget *window) {
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

int titleBarWidth(const QWidget *window) {
    // Window managers draw the title bold, often a size up; the icon and the buttons
    // take about as much again as a short title.
    QFont font = window->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    constexpr int decorations = 120;
    return QFontMetrics(font).horizontalAdvance(window->windowTitle()) + decorations;
}

} // namespace velmora
