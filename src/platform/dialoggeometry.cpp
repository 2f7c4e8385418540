#include "dialoggeometry.h"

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

} // namespace velmora
