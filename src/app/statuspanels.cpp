#include "statuspanels.h"

#include <QLabel>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// One inch for every panel but the path, which starts at about 1.76 inches.
constexpr int inch = 96;
constexpr int pathPanel = 3;
constexpr int pathPanelWidth = 169;

// A panel asks for its design width but gives way when the window is narrow, so a
// long path never widens the window.
class Panel : public QLabel {
public:
    Panel(int width, QWidget *parent) : QLabel(parent), m_width(width) {}
    QSize sizeHint() const override { return {m_width, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

private:
    int m_width;
};

} // namespace

StatusPanels::StatusPanels(QStatusBar &bar) {
    for (int panel = 1; panel <= count; ++panel) {
        auto *label = new Panel(panel == pathPanel ? pathPanelWidth : inch, &bar);
        label->setObjectName(u"panel"_s + QString::number(panel));
        label->setFrameShape(QFrame::StyledPanel);
        label->setFrameShadow(QFrame::Sunken);
        label->setTextFormat(Qt::PlainText);
        bar.addPermanentWidget(label, panel == pathPanel ? 1 : 0);
        m_labels[size_t(panel - 1)] = label;
    }
}

void StatusPanels::setText(int panel, const QString &text) {
    QLabel *label = m_labels[size_t(panel - 1)];
    label->setText(text);
    label->setToolTip(text);
}

QString StatusPanels::text(int panel) const {
    return m_labels[size_t(panel - 1)]->text();
}

} // namespace velmora
