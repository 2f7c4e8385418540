#pragma once

#include "tablemodel.h"

#include <QPalette>
#include <QTableView>

#include <vector>

namespace velmora {

// A colour value (0x00BBGGRR or system colour 0x800000nn) as a colour of the
// application palette, so that system colours follow the desktop theme.
QColor resolveColorValue(qint32 value, const QPalette &palette);

// The report list that shows the table (`ListView1`): one row per entry, a selection
// of whole rows (click, Shift+click, Ctrl+click, Shift+arrows), fixed row height so
// that millions of rows scroll smoothly, and
// the display and sort settings the commands and dialogs read and set.
class TableView : public QTableView {
    Q_OBJECT

public:
    explicit TableView(QWidget *parent = nullptr);

    void setTableModel(TableModel *model);
    TableModel *tableModel() const { return m_model; }

    qint32 backColor() const { return m_backColor; }
    void setBackColor(qint32 value);
    qint32 foreColor() const { return m_foreColor; }
    void setForeColor(qint32 value);
    bool gridLines() const { return showGrid(); }
    void setGridLines(bool on) { setShowGrid(on); }
    // The font name exactly as set, even where the system lacks that face.
    QString fontName() const { return m_fontName; }
    void setFontName(const QString &name);

    // Sort settings: the column sorted by (0 = first), the direction of the last sort,
    // and whether a sort has happened.
    int sortKey() const { return m_sortKey; }
    void setSortKey(int key);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order);
    bool sorted() const { return m_sorted; }
    void setSorted(bool on);

    // The selected entry's position, or -1 when none is selected. Of several, the one
    // holding the current cell, else the first.
    qsizetype selectedEntry() const;
    // The positions of all selected entries, rising (table order).
    std::vector<qsizetype> selectedEntries() const;
    void selectEntry(qsizetype row);
    // Selects `count` entries from `row` on (positions in the table), makes the first
    // the current one and scrolls to it.
    void selectEntries(qsizetype row, qsizetype count);
    // The position of the entry holding the current cell, or -1.
    qsizetype currentEntry() const;
    // Selects the entry, makes the cell in `column` the current one and scrolls to it.
    void showCell(qsizetype row, int column);
    // All entries, the rows still waiting for their slice included.
    void selectAll() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    void revealEntry(qsizetype row);
    void applyColors();
    void applyRowHeight();
    // The sorted column's title shows an arrow for the direction.
    void showSortIndicator();

    TableModel *m_model = nullptr;
    qint32 m_backColor;
    qint32 m_foreColor;
    QString m_fontName;
    int m_sortKey = 0;
    // Starts descending so that the first click, which flips it, sorts ascending.
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    bool m_sorted = false;
};

} // namespace velmora
