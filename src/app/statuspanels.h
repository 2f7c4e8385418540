#pragma once

#include <QString>

#include <array>

class QStatusBar;

namespace velmora {

class StatusPanel;
class StatusPanelRow;

// The five text panels of the status bar (`StatusBar1`): the counts of columns and
// entries, the current file's path and name, and the credit text. Panels count
// from 1. The counts always show whole; the path panel takes the width the window
// gains and shortens its middle when there is too little; in a narrow window the
// credit panel gives way first, then the path, then the name.
class StatusPanels {
public:
    static constexpr int count = 5;
    using Widths = std::array<int, count>;

    explicit StatusPanels(QStatusBar &bar);

    void setText(int panel, const QString &text);
    QString text(int panel) const;
    // The width a panel is given now, in pixels.
    int width(int panel) const;

    // How `room` pixels are shared out among panels that want `wants`.
    static Widths shareOut(const Widths &wants, int room);

private:
    StatusPanelRow *m_row = nullptr;
    std::array<StatusPanel *, count> m_panels{};
};

} // namespace velmora
