/*
 * Shows a table model as rows of entries and keeps the user's colours, font, column widths and
 * sort marks applied to the view. Callers speak in entry positions in the table, while Qt speaks
 * in view rows, so the selection methods translate with the model's rowOf and entryAt. Methods
 * that aim at a given entry first call revealEntry, because the model may still be adding rows in
 * slices. Colours are stored as raw values and turned into palette colours again whenever the
 * application palette changes. The sort setters only update the header's arrow and sort no data.
 */
#include "tableview.h"

#include "settings/colorpalette.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>

#include <algorithm>

namespace velmora {

namespace {

struct SystemColor {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// The classic system colour indices as roles of the Qt palette.
SystemColor systemColor(int index) {
    using P = QPalette;
    // Several indices share a role, such as 1, 4 and 10. The gaps 25, 27 and 28, and anything
    // outside 0 to 29, end in the default.
    switch (index) {
    case 0:
        return {P::Active, P::Button}; // scroll bar
    case 1:
        return {P::Active, P::Window}; // desktop
    case 2:
        return {P::Active, P::Highlight}; // active caption
    case 3:
        return {P::Inactive, P::Highlight}; // inactive caption
    case 4:
        return {P::Active, P::Window}; // menu
    case 5:
        return {P::Active, P::Base}; // window background
    case 6:
        return {P::Active, P::Shadow}; // window frame
    case 7:
        return {P::Active, P::WindowText}; // menu text
    case 8:
        return {P::Active, P::Text}; // window text
    case 9:
        return {P::Active, P::HighlightedText}; // caption text
    case 10:
        return {P::Active, P::Window}; // active border
    case 11:
        return {P::Inactive, P::Window}; // inactive border
    case 12:
        return {P::Active, P::Dark}; // application workspace
    case 13:
        return {P::Active, P::Highlight}; // highlight
    case 14:
        return {P::Active, P::HighlightedText}; // highlight text
    case 15:
        return {P::Active, P::Button}; // button face
    case 16:
        return {P::Active, P::Dark}; // button shadow
    case 17:
        return {P::Disabled, P::Text}; // grey text
    case 18:
        return {P::Active, P::ButtonText}; // button text
    case 19:
        return {P::Inactive, P::WindowText}; // inactive caption text
    case 20:
        return {P::Active, P::Light}; // button highlight
    case 21:
        return {P::Active, P::Shadow}; // dark shadow
    case 22:
        return {P::Active, P::Midlight}; // light
    case 23:
        return {P::Active, P::ToolTipText}; // tooltip text
    case 24:
        return {P::Active, P::ToolTipBase}; // tooltip background
    case 26:
        return {P::Active, P::Link}; // hot-tracked item
    case 29:
        return {P::Active, P::Highlight}; // menu highlight
    default:
        return {P::Active, P::Window};
    }
}

} // namespace

// A plain value is split into its bytes: 0x00FF8000 gives red 0, green 128, blue 255. A system
// value such as 0x80000005 goes through the switch above instead, here to the active Base colour
// of `palette`.
QColor resolveColorValue(qint32 value, const QPalette &palette) {
    if (colorvalue::isSystem(value)) {
        const SystemColor sc = systemColor(colorvalue::systemIndex(value));
        return palette.color(sc.group, sc.role);
    }
    return QColor(colorvalue::red(value), colorvalue::green(value), colorvalue::blue(value));
}

TableView::TableView(QWidget *parent)
    : QTableView(parent), m_backColor(colorvalue::system(colorvalue::windowBackground)),
      m_foreColor(colorvalue::system(colorvalue::windowText)) {
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setWordWrap(false);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    // Fixed row height: the view never measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setDefaultSectionSize(Table::defaultColumnWidth);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    // Qt's own sorting stays off, so a header click only emits its signals and moving the arrow
    // never asks the model to sort.
    setSortingEnabled(false);
    applyColors();
    applyRowHeight();
}

// `model` must not be null, since its columns are read at once. The widths are connected after
// setModel, so on a reset or new columns the header has updated its sections before applyWidths
// sizes them.
void TableView::setTableModel(TableModel *model) {
    m_model = model;
    setModel(model);
    auto applyWidths = [this] {
        for (int c = 0; c < m_model->columnCount(); ++c)
            horizontalHeader()->resizeSection(c, m_model->table().columnWidth(c));
    };
    connect(model, &QAbstractItemModel::modelReset, this, applyWidths);
    connect(model, &QAbstractItemModel::columnsInserted, this, applyWidths);
    // Carries a width dragged by the user back to the model. The resizeSection calls in
    // applyWidths arrive here as well, with the width they have just set.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) {
                if (column < m_model->columnCount())
                    m_model->setColumnWidth(column, width);
            });
    applyWidths();
}

void TableView::setBackColor(qint32 value) {
    m_backColor = value;
    applyColors();
}

void TableView::setForeColor(qint32 value) {
    m_foreColor = value;
    applyColors();
}

void TableView::setFontName(const QString &name) {
    m_fontName = name;
    QFont f = font();
    f.setFamilies({name});
    setFont(f);
    applyRowHeight();
}

qsizetype TableView::selectedEntry() const {
    const QItemSelectionModel *selection = selectionModel();
    if (!selection)
        return -1;
    // The current cell can lie outside the selection, for instance after Ctrl+click deselects its
    // row, so it counts only if its whole row is selected.
    const QModelIndex current = currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row()))
        return m_model->entryAt(current.row());
    // The ranges, not the selected rows: a selection of a million rows is one range.
    int first = -1;
    // With ranges 8 to 12 and 3 to 4, `first` goes from 8 to 3, and the entry shown in row 3 is
    // returned.
    for (const QItemSelectionRange &range : selection->selection()) {
        if (first < 0 || range.top() < first)
            first = range.top();
    }
    return first < 0 ? -1 : m_model->entryAt(first);
}

// Unlike selectedEntry, this expands every range, so time and memory grow with the number of
// selected rows.
std::vector<qsizetype> TableView::selectedEntries() const {
    std::vector<qsizetype> out;
    if (!selectionModel())
        return out;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            out.push_back(m_model->entryAt(row));
    }
    // Ranges come in the order they were chosen, and may cover a row twice.
    std::sort(out.begin(), out.end());
    // unique drops only neighbouring duplicates, so it relies on the sort: 5, 6, 7, 2, 3, 4, 5
    // becomes 2 to 7 with a single 5.
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// For `row` 10 and `count` 5 the ends are entries 10 and 14. If either has no row even after
// revealing, the selection and the current cell stay as they were.
void TableView::selectEntries(qsizetype row, qsizetype count) {
    if (m_model && count > 0)
        revealEntry(row + count - 1);
    const int first = m_model && count > 0 ? m_model->rowOf(row) : -1;
    const int last = first >= 0 ? m_model->rowOf(row + count - 1) : -1;
    if (last < 0)
        return;
    const QModelIndex index = m_model->index(first, 0);
    // NoUpdate moves the current cell without touching the selection. The next call then replaces
    // the selection in one step, and its Rows flag widens the column 0 range to full rows.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(index, m_model->index(last, 0)),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TableView::selectEntry(qsizetype row) {
    if (!m_model || row < 0 || row >= m_model->table().entryCount() || m_model->rowCount() == 0)
        return;
    // Must come before nearestRow, or an entry merely waiting for its slice would be taken for a
    // hidden one and a neighbour selected.
    revealEntry(row);
    // An entry the filter hides gives way to the next one shown.
    const QModelIndex index = m_model->index(m_model->nearestRow(row), 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

// Needs a model, which callers check first. Once revealing is over, a missing row is left alone,
// as there are no more slices to bring it.
void TableView::revealEntry(qsizetype row) {
    // An entry whose row waits for its slice is wanted now.
    if (m_model->isRevealing() && m_model->rowOf(row) < 0)
        m_model->revealAll();
}

// The base class selects just the rows the model has at that moment, so the rest must be revealed
// first.
void TableView::selectAll() {
    if (m_model)
        m_model->revealAll();
    QTableView::selectAll();
}

// Ignores the selection, so the entry returned need not be selected.
qsizetype TableView::currentEntry() const {
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->entryAt(current.row()) : -1;
}

// An entry without a row is left alone here, whereas selectEntry falls back to the nearest one
// shown.
void TableView::showCell(qsizetype row, int column) {
    if (m_model)
        revealEntry(row);
    const int shownAt = m_model ? m_model->rowOf(row) : -1;
    if (shownAt < 0)
        return;
    const QModelIndex index = m_model->index(shownAt, column);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

// Reacts to the application's palette change and not to PaletteChange, which applyColors itself
// causes through setPalette.
void TableView::changeEvent(QEvent *event) {
    QTableView::changeEvent(event);
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyColors();
    else if (event->type() == QEvent::FontChange)
        applyRowHeight();
}

void TableView::applyColors() {
    // System colours are looked up in the application palette, not the view's own. The view's Base
    // and Text already hold earlier results, so resolving against them would return the old
    // colours after a theme change.
    const QPalette app = QPalette();
    QPalette pal = palette();
    const QColor back = resolveColorValue(m_backColor, app);
    const QColor fore = resolveColorValue(m_foreColor, app);
    // The Disabled group is left out, so a disabled view keeps its usual greyed look.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(group, QPalette::Base, back);
        pal.setColor(group, QPalette::Text, fore);
    }
    setPalette(pal);
}

// Adds 6 pixels to the font's height, so a 15 pixel font gives 21 pixel rows. Must run again after
// each font change, as the fixed rows do not adapt by themselves.
void TableView::applyRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void TableView::setSortKey(int key) {
    m_sortKey = key;
    showSortIndicator();
}

void TableView::setSortOrder(Qt::SortOrder order) {
    m_sortOrder = order;
    showSortIndicator();
}

void TableView::setSorted(bool on) {
    m_sorted = on;
    showSortIndicator();
}

// Key and order are passed on even before any sort has happened; `m_sorted` alone decides whether
// the arrow is visible.
void TableView::showSortIndicator() {
    QHeaderView *header = horizontalHeader();
    header->setSortIndicator(m_sortKey, m_sortOrder);
    header->setSortIndicatorShown(m_sorted);
}

} // namespace velmora
