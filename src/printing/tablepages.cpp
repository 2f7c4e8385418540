#include "tablepages.h"

#include "printlayout.h"

#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace velmora {

namespace {

// The layout works in twips (1/1440 inch), the unit the column proportions were
// always printed in; the painter works in device pixels.
constexpr double twipsPerInch = 1440.0;
constexpr double twipsPerPoint = 20.0;

} // namespace

bool paintTablePages(const Table &table, QPagedPaintDevice &device) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const float printableWidth =
        float(device.pageLayout().paintRect(QPageLayout::Point).width() * twipsPerPoint);
    const double deviceWidth = device.width();
    const double pixelsPerTwip = device.logicalDpiX() / twipsPerInch;
    const int lineHeight = qMax(1, painter.fontMetrics().lineSpacing());
    const int ascent = painter.fontMetrics().ascent();
    const int linesPerPage = device.height() / lineHeight;

    painter.setPen(QPen(Qt::black, 0));
    PrintPlan plan(table, printableWidth, linesPerPage);
    bool ok = true;
    plan.forEach([&](const PrintItem &item) {
        if (!ok)
            return;
        switch (item.kind) {
        case PrintItem::Kind::NewPage:
            ok = device.newPage();
            break;
        case PrintItem::Kind::Rule: {
            const double y = double(item.line) * lineHeight;
            painter.drawLine(QPointF(0, y), QPointF(deviceWidth, y));
            break;
        }
        case PrintItem::Kind::Text:
            // Drawn at a point, so a long text runs on to the right unclipped.
            painter.drawText(QPointF(item.x * pixelsPerTwip, item.line * lineHeight + ascent),
                             item.text);
            break;
        }
    });
    const bool ended = painter.end();
    return ended && ok;
}

} // namespace velmora
