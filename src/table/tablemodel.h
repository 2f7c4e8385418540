#pragma once

#include "support/workstop.h"
#include "table.h"

#include <QAbstractTableModel>
#include <QTimer>
#include <QUndoStack>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velmora {

class TableCommand;

// The Qt model over the one table. Every change to the table goes through here so
// that views, the status counts and the dialogs see it at once.
//
// The user's changes enter as steps of the undo history (table/commands), pushed on
// history(); the steps, the file reader and code that builds a table call the plain
// changes below, which the history does not see.
class TableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // Steps the history keeps; older ones are dropped.
    static constexpr int historySteps = 100;

    explicit TableModel(QObject *parent = nullptr);

    const Table &table() const { return m_table; }

    // How many changes the entries and columns have had: what was known of the table at
    // one count (the order a sort left, say) holds while the count stays.
    quint64 changeCount() const { return m_changes; }
    // The undo history of the user's changes; its clean point is the saved table.
    QUndoStack &history() { return *m_history; }
    const QUndoStack &history() const { return *m_history; }
    // Pushes a step and runs it, unless it would take the history past its byte
    // budget, in which case the older steps are dropped first.
    void push(TableCommand *step);

    // Runs `change` on the table as one reset of the model (file reads, bulk work).
    void resetWith(const std::function<void(Table &)> &change);

    // The form a save writes (see Table::separator): how the file is kept, not what
    // the table holds, so neither an undo step nor a change the view shows.
    void setSeparator(char separator) { m_table.setSeparator(separator); }

    void addColumn(const QString &title);
    void insertColumn(int at, const Column &column);
    void eraseColumn(int column); // the entries keep their texts
    void setColumnTitle(int column, const QString &title);
    void setColumnWidth(int column, int width);
    void setColumnType(int column, ColumnType type);
    // Returns the entries as they were before the column's texts left them.
    Table::Entries removeColumn(int column);

    qsizetype addEntry(const QStringList &fields);
    void setFields(qsizetype row, const QStringList &fields);
    void setText(qsizetype row, int field, const QString &text);
    void removeEntry(qsizetype row);
    void removeAllEntries();
    // Many entries at once, as one change: `rows` are positions in the table, rising,
    // each once. A few runs of neighbours go as row removals, so that views keep their
    // place; more go as one reset. A filter stays on either way.
    void removeEntries(const std::vector<qsizetype> &rows);
    // New entries put in at `row`, in their order; they show, filter or not.
    void insertEntries(qsizetype row, const std::vector<QStringList> &entries);
    // Entries put back so that refs[i] is at rows[i] (rising) afterwards; they show.
    void insertEntryRefs(const std::vector<qsizetype> &rows,
                         const std::vector<Table::EntryRef> &refs);

    void setEntryRef(qsizetype row, Table::EntryRef ref);
    // Many entries at once (Replace all), as one change.
    void setFieldsOfEntries(const std::vector<qsizetype> &rows,
                            const std::vector<QStringList> &fields);
    void setEntryRefs(const std::vector<qsizetype> &rows, const std::vector<Table::EntryRef> &refs);
    void insertEntryRef(qsizetype row, Table::EntryRef ref);
    // Exchanges the table's entries, with their arenas, for `entries`, as one reset.
    void swapEntries(Table::Entries &entries);
    void setFitsWindows1252(bool fits) { m_table.setFitsWindows1252(fits); }

    // A new order of the entries made ready on any thread while the table does not
    // change: the references in that order and each entry's new place, so that putting
    // it in leaves the window thread only a swap.
    struct PreparedOrder {
        Table::Order rows;
        // Old entry e goes to newPlace[e]. 32 bits: the views count their rows in ints.
        BigBuffer<std::uint32_t> newPlace;
        // Or, where only a few entries' new places are needed, those.
        std::optional<Table::WatchedPlaces> watched;
    };
    // The entries whose new places putting in a new order needs: those the views keep
    // indexes of, with `alsoKept` (the rows a selection holds, say: each gets an index
    // of its own while the order changes). None, for every entry, where a filter is on
    // or they are more than Table::WatchedPlaces::most. Read on the window's thread
    // before the order is made, which the window then leaves as it is.
    std::optional<std::vector<qsizetype>> keptEntries(const std::vector<int> &alsoKept) const;
    // `order`: entry i becomes old entry order[i], a permutation of the entries; used
    // up on the way. `kept`: as keptEntries gives, none for every entry's new place.
    // Throws WorkStopped once `stop` asks.
    static PreparedOrder prepareOrder(const Table &table, EntryOrder order,
                                      const WorkStop &stop = {},
                                      const std::optional<std::vector<qsizetype>> &kept = {});

    // Puts the entries in a new order as one layout change; selections follow their
    // entries. Returns the order before.
    Table::Order reorder(PreparedOrder &prepared);
    Table::Order reorder(const EntryOrder &order);
    // Exchanges the entries' order for one the table had before, as one reset.
    void swapOrder(Table::Order &order);

    // A filter shows only the given entries (positions in the table, rising); the
    // model's rows are then those entries, in table order. Entries added or put back
    // while it is on show too; a sort keeps it; the table itself is never touched.
    void setFilter(std::vector<qsizetype> entries);
    void clearFilter();
    bool isFiltered() const { return m_filtered; }
    // The rows the filter shows, or all entries: the rows views have once all show.
    qsizetype shownCount() const;
    // A view makes an item of its own for each row it gains at once, and millions of
    // them hold the window for a long moment (a quarter of a second for 10 million).
    // So when a reset brings more than `rows` new rows, they show a slice at a time,
    // one slice per turn of the event loop; any change shows them all first.
    void setRevealSlice(qsizetype rows) { m_revealSlice = rows; }
    static constexpr qsizetype defaultRevealSlice = qsizetype(1) << 20;
    bool isRevealing() const { return m_revealed >= 0; }
    // Shows at once the rows still waiting for their slice.
    void revealAll();
    // The entries shown while filtered, rising; null without a filter.
    const std::vector<qsizetype> *shownEntries() const { return m_filtered ? &m_shown : nullptr; }
    // The entry a row of the model shows, and the row showing an entry (-1: hidden, or
    // waiting for its slice).
    qsizetype entryAt(int row) const;
    int rowOf(qsizetype entry) const;
    // The row of the entry, or of the first shown entry after it, else the last row.
    int nearestRow(qsizetype entry) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The number of columns or entries may have changed.
    void countsChanged();
    // Sent before any change of the entries or columns, for whoever reads the table
    // on another thread: connected directly, it stops that work first.
    void aboutToChange();
    // Sent after each such change (not for a change of the filter alone).
    void tableChanged();
    // The filter went with a change that replaced the entries wholesale (a file read,
    // an undo of Delete all entries or of a sort); all entries show again.
    void filterDropped();

private:
    // Every change of the table starts here: the rows still to show come first, so
    // that each entry has its row while the change is told.
    void beginChange();
    // A reset and its end, which starts showing the rows in slices if it brings many.
    void beginReset(bool tableChanges);
    void endReset();
    void revealNextSlice();
    void showRowsUpTo(qsizetype rows);
    void dropFilter();
    void entriesReplaced(const std::vector<qsizetype> &rows);
    // Tells views of a change of the entry's texts, where it shows.
    void entriesChanged(qsizetype entry, int firstColumn, int lastColumn);
    // Makes room for `count` entries put in from `entry` on and shows them; returns the
    // row of the first.
    int insertShown(qsizetype entry, qsizetype count = 1);
    // The shown entries once the rising `rows` have left the table, or come back.
    void shownAfterErase(const std::vector<qsizetype> &rows);
    void shownAfterInsert(const std::vector<qsizetype> &rows);

    Table m_table;
    quint64 m_changes = 0;
    bool m_filtered = false;
    std::vector<qsizetype> m_shown; // the entries shown while filtered, rising
    QUndoStack *m_history;
    qsizetype m_revealed = -1; // the rows views have while slices are to come, else -1
    qsizetype m_revealSlice = defaultRevealSlice;
    qsizetype m_rowsBeforeReset = 0;
    bool m_showingSlice = false;
    QTimer m_revealTimer;
};

} // namespace velmora
