// The model over the one table. Longer than most files: every kind of change to the
// table passes here, with the filter's mapping of rows kept in step with each.

#include "tablemodel.h"

#include "commands/editentrycommand.h"
#include "commands/tablecommand.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <numeric>
#include <utility>

namespace velmora {

namespace {

// Memory the history may hold beyond the table: past it, older steps go.
constexpr qint64 historyBudgetBytes = qint64(1) << 30;

} // namespace

TableModel::TableModel(QObject *parent)
    : QAbstractTableModel(parent), m_history(new QUndoStack(this)) {
    // QUndoStack takes a limit only while it is empty, so this comes before the first step is
    // pushed.
    m_history->setUndoLimit(historySteps);
    m_revealTimer.setSingleShot(true);
    // A zero interval fires once the event loop has dealt with what is waiting, so input and
    // repaints get their turn between two slices.
    m_revealTimer.setInterval(0);
    connect(&m_revealTimer, &QTimer::timeout, this, &TableModel::revealNextSlice);
    connect(this, &QAbstractItemModel::modelReset, this, &TableModel::countsChanged);
    // Rows shown a slice at a time are no new entries.
    connect(this, &QAbstractItemModel::rowsInserted, this, [this] {
        if (!m_showingSlice)
            Q_EMIT countsChanged();
    });
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TableModel::countsChanged);
    connect(this, &QAbstractItemModel::columnsInserted, this, &TableModel::countsChanged);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &TableModel::countsChanged);
}

// The filter goes after `change` because its positions spoke of the old entries, and before the
// reset ends, so that views read the new rows without it.
void TableModel::resetWith(const std::function<void(Table &)> &change) {
    beginReset(true);
    change(m_table);
    dropFilter();
    endReset();
    Q_EMIT tableChanged();
}

// The order matters: the waiting rows are shown while the table still matches them, and
// aboutToChange goes out before the caller touches the table, so that a directly connected reader
// on another thread can stop in time.
void TableModel::beginChange() {
    revealAll();
    ++m_changes;
    Q_EMIT aboutToChange();
}

// `tableChanges` is false where the table stays as it is (the filter alone changes) or where
// beginChange has already counted and told the change.
void TableModel::beginReset(bool tableChanges) {
    // Rows still waiting for their slice need not show: the reset replaces them all.
    m_rowsBeforeReset = rowCount();
    m_revealTimer.stop();
    if (tableChanges) {
        ++m_changes;
        Q_EMIT aboutToChange();
    }
    beginResetModel();
    // Left until the reset has begun, so that a view asking for rowCount() on modelAboutToBeReset
    // still gets the number of rows it knows.
    m_revealed = -1;
}

// With a slice of 1000, a reset from 200 rows to 2500 gains 2300, so views start with max(200,
// 1000) = 1000 rows; the timer then takes them to 2000 and to 2500. A gain of one slice or less
// shows at once. m_revealed is set before endResetModel because views read rowCount() during it.
void TableModel::endReset() {
    const qsizetype rows = shownCount();
    if (rows - m_rowsBeforeReset > m_revealSlice)
        m_revealed = std::max(m_rowsBeforeReset, m_revealSlice);
    endResetModel();
    if (m_revealed >= 0)
        m_revealTimer.start();
}

// The timer is single-shot and is started again while rows remain; showRowsUpTo sets m_revealed to
// -1 with the last slice, which ends the chain.
void TableModel::revealNextSlice() {
    showRowsUpTo(std::min(shownCount(), m_revealed + m_revealSlice));
    if (m_revealed >= 0)
        m_revealTimer.start();
}

void TableModel::revealAll() {
    m_revealTimer.stop();
    showRowsUpTo(shownCount());
}

// `rows` is the total to have afterwards, not the number to add. Without a reveal under way, or
// with nothing to gain, this does nothing, so revealAll can be called at any time.
void TableModel::showRowsUpTo(qsizetype rows) {
    if (m_revealed < 0 || rows <= m_revealed)
        return;
    // rowsInserted is sent from within endInsertRows, so the flag has to span the whole insertion
    // to keep countsChanged quiet.
    m_showingSlice = true;
    beginInsertRows(QModelIndex(), int(m_revealed), int(rows - 1));
    // Changed between begin and end, as Qt asks: rowCount() gives the old number before and the
    // new one after. -1 hands rowCount() back to shownCount().
    m_revealed = rows < shownCount() ? rows : -1;
    endInsertRows();
    m_showingSlice = false;
}

qsizetype TableModel::shownCount() const {
    return m_filtered ? qsizetype(m_shown.size()) : m_table.entryCount();
}

// `entries` must be rising and without duplicates: rowOf, nearestRow and insertShown search
// m_shown by halving.
void TableModel::setFilter(std::vector<qsizetype> entries) {
    beginReset(false);
    m_filtered = true;
    m_shown = std::move(entries);
    endReset();
}

void TableModel::clearFilter() {
    if (!m_filtered)
        return;
    beginReset(false);
    dropFilter();
    endReset();
}

// Callers have a reset open, so filterDropped arrives before endResetModel, with m_filtered
// already false.
void TableModel::dropFilter() {
    if (!m_filtered)
        return;
    m_filtered = false;
    freeNow(m_shown);
    Q_EMIT filterDropped();
}

// `row` must be a row of the model; it is not checked here.
qsizetype TableModel::entryAt(int row) const {
    return m_filtered ? m_shown[size_t(row)] : qsizetype(row);
}

// With m_shown {2, 5, 9}, entry 5 is at row 1, while entry 6 lands on 9, which is not equal, and
// gives -1.
int TableModel::rowOf(qsizetype entry) const {
    qsizetype row = -1;
    if (!m_filtered) {
        row = entry >= 0 && entry < m_table.entryCount() ? entry : -1;
    } else {
        const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), entry);
        row = at != m_shown.end() && *at == entry ? qsizetype(at - m_shown.begin()) : -1;
    }
    // During a reveal the row found may lie past those the views have; it then counts as not
    // shown.
    return row < rowCount() ? int(row) : -1;
}

// With m_shown {2, 5, 9}, entry 6 gives row 2 (entry 9), and entry 10 gives 3, cut to the last
// row, 2. With no rows the result is -1.
int TableModel::nearestRow(qsizetype entry) const {
    const qsizetype row =
        m_filtered
            ? qsizetype(std::lower_bound(m_shown.begin(), m_shown.end(), entry) - m_shown.begin())
            : entry;
    return int(std::min(row, qsizetype(rowCount()) - 1));
}

void TableModel::entriesChanged(qsizetype entry, int firstColumn, int lastColumn) {
    const int row = rowOf(entry);
    // An entry without a row has nothing to repaint. The max keeps the column range from running
    // backwards when a caller passes columnCount() - 1 of a table without columns.
    if (row >= 0)
        Q_EMIT dataChanged(index(row, firstColumn), index(row, std::max(firstColumn, lastColumn)));
}

// With m_shown {2, 5, 9}, putting in 2 entries at 5 first makes it {2, 7, 11}, then {2, 5, 6, 7,
// 11}, and returns row 1. m_shown stays rising throughout.
int TableModel::insertShown(qsizetype entry, qsizetype count) {
    // The entries from there on move `count` places down; the new ones are shown.
    const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), entry);
    for (auto it = at; it != m_shown.end(); ++it)
        *it += count;
    const auto first = m_shown.insert(at, size_t(count), entry);
    std::iota(first, first + count, entry);
    return int(first - m_shown.begin());
}

// Walks both rising lists once; `gone` minus the start is how many removed entries lie before the
// current one. With m_shown {1, 4, 6} and rows {2, 4}: 1 stays, 4 goes, and 6 becomes 4, leaving
// {1, 4}. `kept` does not overtake the reading place, so the list can be rewritten where it is.
void TableModel::shownAfterErase(const std::vector<qsizetype> &rows) {
    auto gone = rows.begin();
    size_t kept = 0;
    for (qsizetype entry : m_shown) {
        while (gone != rows.end() && *gone < entry)
            ++gone;
        if (gone != rows.end() && *gone == entry)
            continue;
        m_shown[kept++] = entry - qsizetype(gone - rows.begin());
    }
    m_shown.resize(kept);
}

// Undoes shownAfterErase: `rows` are positions after the entries are back. With m_shown {1, 4} and
// rows {2, 4}: 1 stays; for 4, both 2 and 4 come first, so it moves to 6, giving {1, 2, 4, 6}.
void TableModel::shownAfterInsert(const std::vector<qsizetype> &rows) {
    // An entry stays behind as many entries as come back before its new place; the
    // ones that come back show.
    std::vector<qsizetype> shown;
    shown.reserve(m_shown.size() + rows.size());
    size_t back = 0;
    for (qsizetype entry : m_shown) {
        while (back < rows.size() && rows[back] <= entry + qsizetype(back))
            shown.push_back(rows[back++]);
        shown.push_back(entry + qsizetype(back));
    }
    shown.insert(shown.end(), rows.begin() + qsizetype(back), rows.end());
    m_shown = std::move(shown);
}

void TableModel::addColumn(const QString &title) {
    beginChange();
    const int at = m_table.columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    m_table.addColumn(title);
    endInsertColumns();
    Q_EMIT tableChanged();
}

// Takes over `step`: QUndoStack owns it from the push on and runs its redo() there. The cast below
// needs each command on the history to be a TableCommand.
void TableModel::push(TableCommand *step) {
    // Counts the steps that are done; those undone are thrown away by the push itself. With 700
    // MiB held, a step of 400 MiB passes the 1 GiB budget and clears the history. If nothing is
    // held, clearing would free nothing, so even a larger step is simply pushed.
    qint64 held = 0;
    for (int i = 0; i < m_history->index(); ++i)
        held += static_cast<const TableCommand *>(m_history->command(i))->heldBytes();
    // The stack cannot drop its oldest steps one by one; past the budget the steps
    // before this one go together. The table itself is never touched.
    if (held > 0 && held + step->heldBytes() > historyBudgetBytes) {
        // Clearing marks the table clean; it is not, unless it was.
        const bool clean = m_history->isClean();
        m_history->clear();
        if (!clean)
            m_history->resetClean();
    }
    m_history->push(step);
}

void TableModel::insertColumn(int at, const Column &column) {
    beginChange();
    beginInsertColumns(QModelIndex(), at, at);
    m_table.insertColumn(at, column);
    endInsertColumns();
    Q_EMIT tableChanged();
}

void TableModel::eraseColumn(int column) {
    beginChange();
    beginRemoveColumns(QModelIndex(), column, column);
    m_table.eraseColumn(column);
    endRemoveColumns();
    Q_EMIT tableChanged();
}

void TableModel::setColumnTitle(int column, const QString &title) {
    m_table.setColumnTitle(column, title);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void TableModel::setColumnWidth(int column, int width) {
    m_table.setColumnWidth(column, width);
}

void TableModel::setColumnType(int column, ColumnType type) {
    ++m_changes; // the column sorts another way
    m_table.setColumnType(column, type);
}

Table::Entries TableModel::removeColumn(int column) {
    beginChange();
    beginRemoveColumns(QModelIndex(), column, column);
    Table::Entries before = m_table.removeColumn(column);
    endRemoveColumns();
    Q_EMIT tableChanged();
    return before;
}

qsizetype TableModel::addEntry(const QStringList &fields) {
    beginChange();
    // A new entry shows, filter or not: the user is about to see it.
    const int at = rowCount();
    beginInsertRows(QModelIndex(), at, at);
    const qsizetype row = m_table.addEntry(fields);
    if (m_filtered)
        m_shown.push_back(row);
    endInsertRows();
    Q_EMIT tableChanged();
    return row;
}

// The filter is not applied again: a shown entry keeps its row whatever its new texts are.
void TableModel::setFields(qsizetype row, const QStringList &fields) {
    beginChange();
    m_table.setFields(row, fields);
    entriesChanged(row, 0, columnCount() - 1);
    Q_EMIT tableChanged();
}

void TableModel::setText(qsizetype row, int field, const QString &text) {
    beginChange();
    m_table.setText(row, field, text);
    entriesChanged(row, field, field);
    Q_EMIT tableChanged();
}

void TableModel::removeEntry(qsizetype row) {
    beginChange();
    // Looked up before the table and m_shown change, as both the signal and the erase need the old
    // row.
    const int shownAt = rowOf(row);
    if (shownAt >= 0)
        beginRemoveRows(QModelIndex(), shownAt, shownAt);
    m_table.removeEntry(row);
    if (m_filtered) {
        const auto at = std::lower_bound(m_shown.begin(), m_shown.end(), row);
        // Includes the removed entry itself if it shows: removing 5 from {2, 5, 9} first makes {2,
        // 4, 8}, then drops row 1, leaving {2, 8}. Removing the hidden 3 stops at {2, 4, 8}.
        for (auto it = at; it != m_shown.end(); ++it)
            --*it;
        if (shownAt >= 0)
            m_shown.erase(m_shown.begin() + shownAt);
    }
    if (shownAt >= 0)
        endRemoveRows();
    else
        Q_EMIT countsChanged();
    Q_EMIT tableChanged();
}

namespace {

// Runs of neighbouring positions in rising `rows` as (first, count), up to `limit`
// runs; empty when there are more.
std::vector<std::pair<qsizetype, qsizetype>> runsOf(const std::vector<qsizetype> &rows,
                                                    size_t limit) {
    // Rows {3, 4, 5, 9} give (3, 3) and (9, 1). The limit is tested when a new run would start, so
    // a long last run still grows. Callers turn away empty `rows` first, so that an empty result
    // means too many runs.
    std::vector<std::pair<qsizetype, qsizetype>> runs;
    for (qsizetype row : rows) {
        if (!runs.empty() && runs.back().first + runs.back().second == row) {
            ++runs.back().second;
            continue;
        }
        if (runs.size() == limit)
            return {};
        runs.emplace_back(row, 1);
    }
    return runs;
}

// Past this many runs a change of many entries resets the views instead.
constexpr size_t fewRuns = 16;

} // namespace

void TableModel::removeEntries(const std::vector<qsizetype> &rows) {
    if (rows.empty())
        return;
    beginChange();
    auto runs = runsOf(rows, fewRuns);
    // An entry the filter hides has no row to take away.
    if (m_filtered &&
        std::any_of(rows.begin(), rows.end(), [this](qsizetype r) { return rowOf(r) < 0; }))
        runs.clear();
    if (runs.empty()) {
        // False, since beginChange has already counted and told this change.
        beginReset(false);
        m_table.eraseEntries(rows);
        if (m_filtered)
            shownAfterErase(rows);
        endReset();
        Q_EMIT tableChanged();
        return;
    }
    // From the last run up, so that the positions of the others still hold.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const auto [first, count] = *run;
        // Asked anew for each run. The run's entries all show and are neighbours in the table, so
        // in the rising m_shown they are neighbours too, and one row range covers them.
        const int at = rowOf(first);
        beginRemoveRows(QModelIndex(), at, at + int(count) - 1);
        m_table.removeEntries(first, count);
        if (m_filtered) {
            m_shown.erase(m_shown.begin() + at, m_shown.begin() + at + count);
            for (auto it = m_shown.begin() + at; it != m_shown.end(); ++it)
                *it -= count;
        }
        endRemoveRows();
    }
    Q_EMIT tableChanged();
}

void TableModel::insertEntries(qsizetype row, const std::vector<QStringList> &entries) {
    if (entries.empty())
        return;
    beginChange();
    const qsizetype count = qsizetype(entries.size());
    // The same place that insertShown finds below, needed earlier because the views must hear of
    // the rows before the table changes.
    const int at =
        m_filtered ? int(std::lower_bound(m_shown.begin(), m_shown.end(), row) - m_shown.begin())
                   : int(row);
    beginInsertRows(QModelIndex(), at, at + int(count) - 1);
    m_table.insertEntries(row, entries);
    if (m_filtered)
        insertShown(row, count);
    endInsertRows();
    Q_EMIT tableChanged();
}

// `refs` must be as long as `rows`. As in removeEntries, few runs go as row insertions and more as
// one reset.
void TableModel::insertEntryRefs(const std::vector<qsizetype> &rows,
                                 const std::vector<Table::EntryRef> &refs) {
    if (rows.empty())
        return;
    beginChange();
    const auto runs = runsOf(rows, fewRuns);
    if (runs.empty()) {
        beginReset(false);
        m_table.insertEntryRefs(rows, refs);
        if (m_filtered)
            shownAfterInsert(rows);
        endReset();
        Q_EMIT tableChanged();
        return;
    }
    // From the first run on: the entries before each run are then in their places.
    size_t done = 0;
    // For rows {3, 4, 9} the run at 3 goes in first; position 9 already counts those two entries.
    for (const auto &[first, count] : runs) {
        const int at =
            m_filtered
                ? int(std::lower_bound(m_shown.begin(), m_shown.end(), first) - m_shown.begin())
                : int(first);
        beginInsertRows(QModelIndex(), at, at + int(count) - 1);
        const auto from = qsizetype(done);
        m_table.insertEntryRefs(
            std::vector<qsizetype>(rows.begin() + from, rows.begin() + from + count),
            std::vector<Table::EntryRef>(refs.begin() + from, refs.begin() + from + count));
        if (m_filtered)
            insertShown(first, count);
        endInsertRows();
        // `done` is where the next run starts in both `rows` and `refs`, which run side by side.
        done += size_t(count);
    }
    Q_EMIT tableChanged();
}

void TableModel::removeAllEntries() {
    beginReset(true);
    m_table.removeAllEntries();
    // A filter that is on stays on with nothing to show; entries added later join it.
    m_shown.clear();
    endReset();
    Q_EMIT tableChanged();
}

void TableModel::setEntryRef(qsizetype row, Table::EntryRef ref) {
    beginChange();
    m_table.setEntryRef(row, ref);
    entriesChanged(row, 0, columnCount() - 1);
    Q_EMIT tableChanged();
}

// fields[i] goes to the entry at rows[i], so `fields` must be at least as long as `rows`.
void TableModel::setFieldsOfEntries(const std::vector<qsizetype> &rows,
                                    const std::vector<QStringList> &fields) {
    beginChange();
    for (size_t i = 0; i < rows.size(); ++i)
        m_table.setFields(rows[i], fields[i]);
    entriesReplaced(rows);
    Q_EMIT tableChanged();
}

void TableModel::setEntryRefs(const std::vector<qsizetype> &rows,
                              const std::vector<Table::EntryRef> &refs) {
    beginChange();
    for (size_t i = 0; i < rows.size(); ++i)
        m_table.setEntryRef(rows[i], refs[i]);
    entriesReplaced(rows);
    Q_EMIT tableChanged();
}

void TableModel::entriesReplaced(const std::vector<qsizetype> &rows) {
    // One signal over the rows shown between the first and the last: a view repaints
    // what it shows of them once.
    if (rows.empty() || rowCount() == 0)
        return;
    // The lowest and highest are searched for, so `rows` may come in any order here.
    const auto [low, high] = std::minmax_element(rows.begin(), rows.end());
    // Hidden entries are stood in for by the next shown one: with m_shown {2, 5, 9}, entries 3 and
    // 6 give rows 1 to 2. The range may take in rows that did not change.
    const int first = nearestRow(*low);
    const int last = nearestRow(*high);
    Q_EMIT dataChanged(index(first, 0), index(last, std::max(0, columnCount() - 1)));
}

void TableModel::insertEntryRef(qsizetype row, Table::EntryRef ref) {
    beginChange();
    // An entry put back shows, filter or not.
    const int at =
        m_filtered ? int(std::lower_bound(m_shown.begin(), m_shown.end(), row) - m_shown.begin())
                   : int(row);
    beginInsertRows(QModelIndex(), at, at);
    m_table.insertEntryRef(row, ref);
    if (m_filtered)
        insertShown(row);
    endInsertRows();
    Q_EMIT tableChanged();
}

// `entries` comes back holding what the table had, so a second call with the same object puts the
// entries back. The filter's positions mean nothing among other entries, so it goes.
void TableModel::swapEntries(Table::Entries &entries) {
    beginReset(true);
    Table::Entries current = m_table.takeEntries();
    m_table.putEntries(std::move(entries));
    entries = std::move(current);
    dropFilter();
    endReset();
    Q_EMIT tableChanged();
}

std::optional<std::vector<qsizetype>>
TableModel::keptEntries(const std::vector<int> &alsoKept) const {
    // Under a filter, reorder needs the new place of each shown entry, so a short list would not
    // do.
    if (m_filtered)
        return std::nullopt;
    const QModelIndexList kept = persistentIndexList();
    // Counted before duplicates are dropped, so several indexes on one row each count towards the
    // limit.
    if (qsizetype(kept.size() + alsoKept.size()) > Table::WatchedPlaces::most)
        return std::nullopt;
    std::vector<qsizetype> entries;
    for (const QModelIndex &index : kept)
        entries.push_back(entryAt(index.row()));
    for (int row : alsoKept)
        entries.push_back(entryAt(row));
    std::sort(entries.begin(), entries.end());
    // Indexes in different columns of one row name the same entry.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

TableModel::PreparedOrder
TableModel::prepareOrder(const Table &table, EntryOrder order, const WorkStop &stop,
                         const std::optional<std::vector<qsizetype>> &kept) {
    PreparedOrder prepared;
    Q_ASSERT(order.size() <= std::numeric_limits<std::uint32_t>::max());
    // On this path newPlace stays empty, which is how reorder tells the two kinds of prepared
    // order apart.
    if (kept) {
        prepared.watched.emplace(*kept);
        prepared.rows = table.ordered(std::move(order), nullptr, stop, &*prepared.watched);
        return prepared;
    }
    // Sized before `order` is moved from; ordered() then fills it through the pointer.
    prepared.newPlace.resize(order.size());
    prepared.rows = table.ordered(std::move(order), prepared.newPlace.data(), stop);
    return prepared;
}

// Works out each entry's new place on the calling thread, which prepareOrder with a separate call
// can move elsewhere.
Table::Order TableModel::reorder(const EntryOrder &order) {
    PreparedOrder prepared = prepareOrder(m_table, order);
    return reorder(prepared);
}

Table::Order TableModel::reorder(PreparedOrder &prepared) {
    beginChange();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Read after layoutAboutToBeChanged, since views and selections make persistent indexes in
    // answer to it; read sooner, those would be missed and would not follow their entries.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    // Made without every entry's new place, an order knows those of the entries kept
    // when it was made; an index made since is looked for.
    const BigBuffer<std::uint32_t> &newPlace = prepared.newPlace;
    // Must run while the table still has its old order: the last resort looks up the entry's
    // reference by its old position and searches for it in the new order.
    const auto newPlaceOf = [&](qsizetype entry) {
        if (!newPlace.empty())
            return qsizetype(newPlace[size_t(entry)]);
        const qsizetype watched = prepared.watched ? prepared.watched->placeOf(entry) : -1;
        return watched >= 0 ? watched : prepared.rows.indexOf(m_table.entryRef(entry));
    };
    Q_ASSERT(!m_filtered || newPlace.size() == size_t(m_table.entryCount()));
    if (!before.isEmpty() || m_filtered) {
        // A filter keeps its entries, shown in their new order: their new places are
        // marked and read back rising, where sorting millions of them held the window
        // for half a second.
        std::vector<qsizetype> shown;
        if (m_filtered) {
            // One bit for each entry, rounded up to whole words: 130 entries take 3. Place 70 is
            // bit 6 of word 1.
            std::vector<std::uint64_t> marked((newPlace.size() + 63) / 64);
            for (qsizetype entry : m_shown) {
                const std::uint32_t place = newPlace[size_t(entry)];
                marked[place / 64] |= std::uint64_t(1) << (place % 64);
            }
            shown.reserve(m_shown.size());
            for (size_t word = 0; word < marked.size(); ++word) {
                // countr_zero gives the lowest set bit and bits & (bits - 1) clears it, so places
                // come out rising: bits 3 and 6 of word 1 give 67 and 70.
                for (std::uint64_t bits = marked[word]; bits != 0; bits &= bits - 1)
                    shown.push_back(qsizetype(word * 64) + std::countr_zero(bits));
            }
        }
        after.reserve(before.size());
        for (const QModelIndex &old : before) {
            // entryAt still reads the old m_shown here, which is why the new list is moved in only
            // after this loop.
            const qsizetype moved = newPlaceOf(entryAt(old.row()));
            const int row =
                m_filtered
                    ? int(std::lower_bound(shown.begin(), shown.end(), moved) - shown.begin())
                    : int(moved);
            after.append(createIndex(row, old.column()));
        }
        if (m_filtered)
            m_shown = std::move(shown);
    }
    // An exchange: prepared.rows now holds the order from before, which is returned for an undo.
    // `prepared` is used up.
    m_table.swapOrder(prepared.rows);
    Table::Order previous = std::move(prepared.rows);
    freeNow(prepared.newPlace);
    // after[i] replaces before[i], so the two lists must match in length and order. This comes
    // before layoutChanged, when views take up their indexes again.
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    Q_EMIT tableChanged();
    return previous;
}

// `order` receives the present order, so calling again with it reverses the change. The filter
// goes because its positions belonged to the order left behind.
void TableModel::swapOrder(Table::Order &order) {
    beginReset(true);
    m_table.swapOrder(order);
    dropFilter();
    endReset();
    Q_EMIT tableChanged();
}

int TableModel::rowCount(const QModelIndex &parent) const {
    if (parent.isValid())
        return 0;
    // While slices are to come this is less than shownCount(); views must not be told of rows they
    // have not yet been given.
    return int(m_revealed >= 0 ? m_revealed : shownCount());
}

int TableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant TableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    QString text = m_table.text(entryAt(index.row()), index.column());
    // A cell shows a few thousand characters at most; laying out millions (one long
    // line in a file) would stall every repaint for minutes.
    constexpr qsizetype shownLimit = 4096;
    // The cut falls one short if it would split a surrogate pair. EditRole gives the whole text,
    // so that editing a long cell does not lose its end.
    if (role == Qt::DisplayRole && text.size() > shownLimit)
        text.truncate(text[shownLimit - 1].isHighSurrogate() ? shownLimit - 1 : shownLimit);
    return text;
}

// Changes nothing itself: the pushed step does so when the history runs it, which makes the edit
// undoable. The text is brought to its storable form first, so that the comparison is with what
// the table would hold.
bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const qsizetype row = entryAt(index.row());
    const int field = index.column();
    const QString text = Table::storableText(value.toString());
    if (m_table.text(row, field) == text)
        return true; // an edit that changed nothing is no step
    QStringList fields = m_table.fields(row);
    // An entry may have fewer fields than the table has columns: editing field 4 of an entry with
    // 2 fields pads it to 5.
    while (fields.size() <= field)
        fields.append(QString());
    fields[field] = text;
    // The step gets the entry's position in the table, not the row, which would mean another entry
    // once the filter changes.
    push(new EditEntryCommand(*this, row, fields));
    return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_table.columnCount())
            return {};
        return m_table.columnTitle(section);
    }
    // Numbers the rows shown, from 1; under a filter this is not the entry's position in the
    // table.
    return section + 1;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

} // namespace velmora
