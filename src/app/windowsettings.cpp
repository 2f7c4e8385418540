#include "windowsettings.h"

namespace velmora {

int windowStateCode(Qt::WindowStates states) {
    if (states & Qt::WindowMinimized)
        return 1;
    if (states & Qt::WindowMaximized)
        return 2;
    return 0;
}

void applySettings(const Settings &settings, QWidget &window, TableView &listView,
                   HiddenFields &fields) {
    if (const std::optional<int> state = settings.windowState()) {
        if (*state == 1)
            window.setWindowState(Qt::WindowMinimized);
        else if (*state == 2)
            window.setWindowState(Qt::WindowMaximized);
    }
    if (const std::optional<qint32> color = settings.backgroundColor())
        listView.setBackColor(*color);
    fields.Text2 = settings.backgroundIndex;
    if (const std::optional<qint32> color = settings.fontColor())
        listView.setForeColor(*color);
    fields.Text3 = settings.fontIndex;
    listView.setGridLines(settings.gridlinesOn());
    fields.Text4 = listView.gridLines() ? QStringLiteral("1") : QStringLiteral("0");
    listView.setFontName(settings.font2);
    fields.Text1 = settings.language;
}

Settings currentSettings(const QWidget &window, const TableView &listView,
                         const HiddenFields &fields) {
    Settings s;
    s.state = QString::number(windowStateCode(window.windowState()));
    s.background = QString::number(listView.backColor());
    s.backgroundIndex = fields.Text2;
    s.font = QString::number(listView.foreColor());
    s.fontIndex = fields.Text3;
    s.gridlines = fields.Text4;
    s.font2 = listView.fontName();
    s.language = fields.Text1;
    return s;
}

} // namespace velmora
