#include "tablepages.h"

#include "printlayout.h"

#include <QFontMetrics>
#include <QPageLayout>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

namespace velmora {

namespace {

// The layout works in twips (1/1440 inch), the unit the column proportions were
// always printed in; the painter works in device pixels.
constexpr double twipsPerInch = 1440.0;
constexpr double twipsPerPoint = 20.0;

// How the device's pages take the printed lines, in the device's default font.
struct PageMetrics {
    float printableWidth;
    int lineHeight;
    int ascent;
    int linesPerPage;
};

PageMetrics pageMetrics(QPagedPaintDevice &device) {
    const QFontMetrics metrics(QFont(), &device);
    const int lineHeight = qMax(1, metrics.lineSpacing());
    return {float(device.pageLayout().paintRect(QPageLayout::Point).width() * twipsPerPoint),
            lineHeight, metrics.ascent(), device.height() / lineHeight};
}

} // namespace

qsizetype tablePageCount(const Table &table, QPagedPaintDevice &device,
                         const std::vector<qsizetype> *shown) {
    const PageMetrics page = pageMetrics(device);
    return PrintPlan(table, page.printableWidth, page.linesPerPage, shown).pageCount();
}

bool paintTablePages(const Table &table, QPagedPaintDevice &device,
                     const std::vector<qsizetype> *shown) {
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const PageMetrics page = pageMetrics(device);
    const double deviceWidth = device.width();
    const double pixelsPerTwip = device.logicalDpiX() / twipsPerInch;

    // Only the pages of the range the user chose, if any, are drawn; the device starts
    // on its first page and gets a new one before each further page drawn.
    const QPageRanges ranges = device.pageRanges();
    int pageNumber = 1;
    bool anyPageStarted = false;
    auto drawn = [&] { return ranges.isEmpty() || ranges.contains(pageNumber); };
    auto startPage = [&] {
        if (!drawn())
            return true;
        const bool ok = !anyPageStarted || device.newPage();
        anyPageStarted = true;
        return ok;
    };

    painter.setPen(QPen(Qt::black, 0));
    PrintPlan plan(table, page.printableWidth, page.linesPerPage, shown);
    bool ok = startPage();
    plan.forEach([&](const PrintItem &item) {
        if (!ok)
            return;
        switch (item.kind) {
        case PrintItem::Kind::NewPage:
            ++pageNumber;
            ok = startPage();
            break;
        case PrintItem::Kind::Rule: {
            if (!drawn())
                break;
            const double y = double(item.line) * page.lineHeight;
            painter.drawLine(QPointF(0, y), QPointF(deviceWidth, y));
            break;
        }
        case PrintItem::Kind::Text:
            if (!drawn())
                break;
            // Drawn at a point, so a long text runs on to the right unclipped.
            painter.drawText(
                QPointF(item.x * pixelsPerTwip, item.line * page.lineHeight + page.ascent),
                item.text);
            break;
        }
    });
    const bool ended = painter.end();
    return ended && ok;
}

} // namespace velmora
