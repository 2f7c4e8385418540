/*
 * Carries the window state, the list's look and the language between a Settings and the running
 * program. applySettings hands the values to the window and the list and keeps in HiddenFields the
 * texts that currentSettings later copies back. A value to be kept from one run to the next
 * therefore needs a line in both functions.
 */
#include "windowsettings.h"

namespace velmora {

int windowStateCode(Qt::WindowStates states) {
    // The states are flags and can be set together: a maximised window that is then minimised may
    // carry both, and gives 1 because this test comes first.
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
    fields.tableColourIndex = settings.backgroundIndex;
    if (const std::optional<qint32> color = settings.fontColor())
        listView.setForeColor(*color);
    fields.textColourIndex = settings.fontIndex;
    listView.setGridLines(settings.gridlinesOn());
    // Taken from the view after the change, so the field holds 1 or 0 whatever text was stored.
    fields.gridLines = listView.gridLines() ? QStringLiteral("1") : QStringLiteral("0");
    listView.setFontName(settings.font2);
    fields.languageName = settings.language;
}

Settings currentSettings(const QWidget &window, const TableView &listView,
                         const HiddenFields &fields) {
    Settings s;
    s.state = QString::number(windowStateCode(window.windowState()));
    s.background = QString::number(listView.backColor());
    s.backgroundIndex = fields.tableColourIndex;
    s.font = QString::number(listView.foreColor());
    s.fontIndex = fields.textColourIndex;
    s.gridlines = fields.gridLines;
    s.font2 = listView.fontName();
    s.language = fields.languageName;
    return s;
}

} // namespace velmora
