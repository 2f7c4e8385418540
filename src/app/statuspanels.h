#pragma once

#include <QString>

#include <array>

class QLabel;
class QStatusBar;

namespace velmora {

// The five text panels of the status bar (`StatusBar1`): the counts of columns and
// entries, the current file's path and name, and the credit text. Panels count
// from 1; the path panel takes the width the window gains.
class StatusPanels {
public:
    static constexpr int count = 5;

    explicit StatusPanels(QStatusBar &bar);

    void setText(int panel, const QString &text);
    QString text(int panel) const;

private:
    std::array<QLabel *, count> m_labels{};
};

} // namespace velmora
