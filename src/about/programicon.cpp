#include "programicon.h"

#include <QPainter>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

// The resource lives in a static library: registering it before use makes the
// linker keep it.
static void registerIconResource() {
    Q_INIT_RESOURCE(velmora);
}

namespace velmora {

QPixmap programPixmap(int size) {
    registerIconResource();
    QSvgRenderer renderer(u":/velmora.svg"_s);
    if (!renderer.isValid() || size <= 0)
        return QPixmap();
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    renderer.render(&painter);
    return pixmap;
}

QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(programPixmap(size));
    return icon;
}

} // namespace velmora
