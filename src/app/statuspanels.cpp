/*
 * Puts five sunken text panels side by side in one row widget on a status bar and divides the
 * bar's width among them. A new text goes to its panel, which may then want another width, and the
 * row is laid out again from all the wants; a resize of the row does the same. The division is a
 * static function of wants and room alone and touches no widget. Panel numbers start at 1 while
 * the arrays start at 0, hence the panel - 1 in the index expressions.
 */
#include "statuspanels.h"

#include <QFrame>
#include <QPainter>
#include <QStatusBar>

#include <numeric>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// One inch for every panel but the path, which starts at about 1.76 inches.
constexpr int inch = 96;
constexpr int pathPanel = 3;
constexpr int namePanel = 4;
constexpr int creditPanel = 5;
constexpr int pathPanelWidth = 169;
constexpr int gap = 2;

} // namespace

// A sunken panel that shows its text on one line, shortened with an ellipsis when
// it is narrower than the text; the whole text is its tooltip.
class StatusPanel : public QFrame {
public:
    StatusPanel(int designWidth, Qt::TextElideMode elide, QWidget *parent)
        : QFrame(parent), m_designWidth(designWidth), m_elide(elide) {
        setFrameShape(QFrame::StyledPanel);
        setFrameShadow(QFrame::Sunken);
    }

    QString text() const { return m_text; }
    void setText(const QString &text) {
        m_text = text;
        setToolTip(text);
        setAccessibleName(text);
        // QFrame knows nothing of m_text, so the repaint has to be asked for; the new width is
        // left to StatusPanels::setText.
        update();
    }
    // At least the design width, and room for the whole text.
    int wantedWidth() const {
        // Matches what paintEvent leaves free: with a frame 1 pixel wide, a text of 100 pixels
        // wants 100 + 2 + 6 = 108.
        const int margins = 2 * frameWidth() + 2 * textMargin;
        return std::max(m_designWidth, fontMetrics().horizontalAdvance(m_text) + margins);
    }
    QSize sizeHint() const override {
        return {wantedWidth(), fontMetrics().height() + 2 * frameWidth() + 2};
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QFrame::paintEvent(event);
        QPainter painter(this);
        const QRect area = contentsRect().adjusted(textMargin, 0, -textMargin, 0);
        painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(m_text, m_elide, area.width()));
    }

private:
    static constexpr int textMargin = 3;
    int m_designWidth;
    Qt::TextElideMode m_elide;
    QString m_text;
};

// Holds the panels side by side and gives each its share of the bar's width.
class StatusPanelRow : public QWidget {
public:
    explicit StatusPanelRow(QWidget *parent) : QWidget(parent) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Null until the StatusPanels constructor has made the panels; the methods below dereference
    // these pointers, so none may run earlier.
    std::array<StatusPanel *, StatusPanels::count> panels{};

    StatusPanels::Widths wants() const {
        StatusPanels::Widths out{};
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = panels[i]->wantedWidth();
        return out;
    }
    void arrange() {
        // Five panels have four gaps of 2 pixels, so a row 600 wide shares out 592. A very narrow
        // row makes this negative, which shareOut treats as 0.
        const int room = width() - gap * (StatusPanels::count - 1);
        const StatusPanels::Widths widths = StatusPanels::shareOut(wants(), room);
        int x = 0;
        for (size_t i = 0; i < panels.size(); ++i) {
            panels[i]->setGeometry(x, 0, widths[i], height());
            // A panel cut to nothing is hidden, and StatusPanels::width relies on that to report
            // 0.
            panels[i]->setVisible(widths[i] > 0);
            x += widths[i] + gap;
        }
    }
    QSize sizeHint() const override {
        const StatusPanels::Widths w = wants();
        return {std::accumulate(w.begin(), w.end(), 0) + gap * (StatusPanels::count - 1),
                panels[0]->sizeHint().height()};
    }
    // The counts never give way.
    QSize minimumSizeHint() const override {
        return {panels[0]->wantedWidth() + panels[1]->wantedWidth() + gap,
                panels[0]->sizeHint().height()};
    }

protected:
    void resizeEvent(QResizeEvent *) override { arrange(); }
};

StatusPanels::StatusPanels(QStatusBar &bar) {
    m_row = new StatusPanelRow(&bar);
    for (int panel = 1; panel <= count; ++panel) {
        const int designWidth = panel == pathPanel ? pathPanelWidth : inch;
        const Qt::TextElideMode elide = panel == pathPanel   ? Qt::ElideMiddle
                                        : panel == namePanel ? Qt::ElideMiddle
                                                             : Qt::ElideRight;
        auto *label = new StatusPanel(designWidth, elide, m_row);
        label->setObjectName(u"panel"_s + QString::number(panel));
        m_panels[size_t(panel - 1)] = label;
    }
    // The row needs the pointers before the status bar can ask for its size, so they are handed
    // over ahead of addPermanentWidget.
    m_row->panels = m_panels;
    bar.addPermanentWidget(m_row, 1);
}

void StatusPanels::setText(int panel, const QString &text) {
    m_panels[size_t(panel - 1)]->setText(text);
    // The size hint follows the text, so the layout is told; arrange is called as well because a
    // row that keeps its width gets no resize event.
    m_row->updateGeometry();
    m_row->arrange();
}

QString StatusPanels::text(int panel) const {
    return m_panels[size_t(panel - 1)]->text();
}

int StatusPanels::width(int panel) const {
    const StatusPanel *label = m_panels[size_t(panel - 1)];
    // isVisibleTo asks about the panel within its row, so the answer also holds while the window
    // is not on screen yet.
    return label->isVisibleTo(m_row) ? label->width() : 0;
}

// Wants of 96, 96, 169, 96 and 96 total 553. A room of 600 leaves 47 over, and panel 3 grows to
// 216. A room of 400 is 153 short: panel 5 gives all its 96, panel 3 the other 57 and keeps 112,
// and panel 4 loses nothing.
StatusPanels::Widths StatusPanels::shareOut(const Widths &wants, int room) {
    Widths widths = wants;
    const int total = std::accumulate(wants.begin(), wants.end(), 0);
    if (room >= total) {
        widths[pathPanel - 1] += room - total;
        return widths;
    }
    // What is still missing after these three panels are at 0 is dropped, so the widths can then
    // add up to more than the room.
    int shortBy = total - std::max(room, 0);
    for (int panel : {creditPanel, pathPanel, namePanel}) {
        const int cut = std::min(shortBy, widths[size_t(panel - 1)]);
        widths[size_t(panel - 1)] -= cut;
        shortBy -= cut;
    }
    return widths;
}

} // namespace velmora
