#pragma once

#include "support/bigblocks.h"
#include "support/bytescan.h"
#include "support/workstop.h"
#include "textencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// How a column's texts order when its title is clicked.
enum class ColumnType { Text, Number, Date };

// Line ends a file was read with; a save writes the same. A table file never ends
// its lines in CR alone and is written with CR LF instead.
enum class LineEnding { CrLf, Lf, Cr };

struct Column {
    QString title;
    int width = 0; // in pixels of the table view; print uses only the ratios
    ColumnType type = ColumnType::Text;
};

// The table: ordered columns and ordered entries. An entry holds its own text
// (field 0, shown in the first column) and sub-item texts (fields 1, 2, ...); it may
// hold fewer fields than there are columns (the missing ones read as empty) or more
// (kept, but neither shown nor saved). All positions count from 0.
//
// Storage is built for millions of entries: each entry is one line of UTF-8 bytes
// with its fields separated by TAB, kept in large byte arenas (a file read is one
// arena as read), plus a 12-byte reference per entry. QStrings are made only for
// the texts asked for.
class Table {
public:
    static constexpr int defaultColumnWidth = 96; // one inch at 96 dpi

    Table();
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;
    Table(Table &&) noexcept;
    Table &operator=(Table &&) noexcept;

    // Columns
    int columnCount() const { return int(m_columns.size()); }
    const Column &column(int index) const { return m_columns[size_t(index)]; }
    void addColumn(const QString &title = QString(), int width = defaultColumnWidth);
    QString columnTitle(int index) const { return column(index).title; }
    void setColumnTitle(int index, const QString &title);
    int columnWidth(int index) const { return column(index).width; }
    void setColumnWidth(int index, int width);
    ColumnType columnType(int index) const { return column(index).type; }
    void setColumnType(int index, ColumnType type);
    // Removes the column and, from every entry, the text of that column, so that
    // the columns after it keep their own texts. Returns the entries as they were.
    class Entries;
    Entries removeColumn(int index);
    void removeAllColumns();
    // Puts a column in place without touching the entries' texts.
    void insertColumn(int index, const Column &column);
    // Takes a column out without touching the entries' texts.
    void eraseColumn(int index);

    // Entries
    qsizetype entryCount() const { return qsizetype(m_rows.size()); }
    // Appends an entry with the given fields (at least its own text); returns its position.
    qsizetype addEntry(const QStringList &fields);
    qsizetype addEntry(const QString &text) { return addEntry(QStringList{text}); }
    void insertEntry(qsizetype position, const QStringList &fields);
    // Puts `entries` in at `position`, in their order, in one pass over the references.
    void insertEntries(qsizetype position, const std::vector<QStringList> &entries);
    void removeEntry(qsizetype row);
    // Removes the entries at `rows` (rising, each once) in one pass over the references.
    void eraseEntries(const std::vector<qsizetype> &rows);
    void removeAllEntries();

    // Number of texts the entry holds: its own text plus its sub-items.
    int fieldCount(qsizetype row) const;
    bool hasField(qsizetype row, int field) const { return field < fieldCount(row); }
    // The text of a field, empty where the entry holds none.
    QString text(qsizetype row, int field) const;
    QStringList fields(qsizetype row) const;
    // Sets a field; an entry that holds fewer fields is extended with empty ones.
    void setText(qsizetype row, int field, const QString &text);
    void setFields(qsizetype row, const QStringList &fields);
    void addSubItem(qsizetype row, const QString &text);

    // The UTF-8 bytes of an entry: its fields joined by TAB.
    QByteArrayView rawLine(qsizetype row) const;
    // The UTF-8 bytes of one field, empty where the entry holds none.
    QByteArrayView rawField(qsizetype row, int field) const;
    // Asks for an entry's first `bytes` bytes (the whole line where it is shorter)
    // ahead of their use; nothing where `row` is not an entry. After a sort the
    // entries' bytes lie out of their order, and a pass over the entries waits on
    // memory at each unless it asks this many ahead.
    void prefetchLine(qsizetype row, qsizetype bytes = 64) const;
    // Asks for where an entry's bytes lie, ahead of a prefetchLine for it: visiting
    // entries far apart waits on memory for that too.
    void prefetchPlace(qsizetype row) const;
    static constexpr qsizetype prefetchDistance = 32;
    // Bytes to ask for where any field of a line may be read: most lines whole.
    static constexpr qsizetype wholeLine = 1024;
    // For a pass over the entries in their order that may read any field of a line
    // (or up to `reach` bytes of it): asks for the whole line of the entry
    // prefetchDistance after `row`.
    void prefetchAhead(qsizetype row, qsizetype reach = wholeLine) const {
        prefetchLine(row + prefetchDistance, reach);
    }
    // How far into a line the field `column` ends, in a sample of the entries, the
    // farthest rounded up to whole cache lines: what a pass that reads that field asks
    // for ahead. Of a short field first in a long line, the rest would take the
    // memory's time, and the room for what is asked for, for nothing.
    qsizetype fieldReach(int column) const;
    // Calls visit(row, line) once for each entry of [begin, end), for a pass whose
    // result does not depend on the order it goes in. Where the entries' bytes lie out
    // of their order (after a sort), reading them in entry order waits on memory at
    // each; then they go region by region of the memory their bytes are in.
    template <typename Visit>
    void visitLinesByPlace(qsizetype begin, qsizetype end, const Visit &visit) const {
        visitLinesByPlace(begin, end, visit, [](qsizetype) {});
    }
    // The same, calling ahead(row) some entries before visit(row, ...) where they come
    // out of entry order: a pass that writes something of each entry's can ask for
    // where it goes, which is anywhere too. A pass that reads no more of a line than
    // its first `reach` bytes asks for no more.
    template <typename Visit, typename Ahead>
    void visitLinesByPlace(qsizetype begin, qsizetype end, const Visit &visit, const Ahead &ahead,
                           qsizetype reach = wholeLine) const;
    // Whether the lines of the entries of [begin, end) lie nearly in entry order, as
    // read from a file; after a sort they do not.
    bool nearlyInPlaceOrder(qsizetype begin, qsizetype end) const;

    // Puts the entries in a new order: entry i becomes the old entry order[i].
    // `order` must be a permutation of 0 .. entryCount() - 1.
    // Returns the order the entries were in before.
    class Order;
    Order reorder(EntryOrder order);
    // The references in that new order, leaving the table as it is: made on a worker
    // thread, so that putting the order in (swapOrder) costs the window nothing.
    // The order is used up as it is read, its memory given back on the way, so that
    // it and the new references are never held whole at once. With `newPlace`, also
    // writes there each old entry's new place (old entry e goes to newPlace[e]); with
    // `watched`, notes the new places of its entries. Throws WorkStopped once `stop`
    // asks.
    class WatchedPlaces;
    Order ordered(EntryOrder order, std::uint32_t *newPlace = nullptr, const WorkStop &stop = {},
                  WatchedPlaces *watched = nullptr) const;
    // Exchanges the entries' order for `order`, taken from this table with the same
    // entries: nothing is copied.
    void swapOrder(Order &order);

    // Where an entry's bytes are: an undo step that gives an entry back keeps this
    // instead of a copy of its texts. Valid as long as the arenas it points into are
    // the table's.
    struct EntryRef {
        std::uint32_t locLow;
        std::uint32_t locHigh;
        std::uint32_t length;
        friend bool operator==(const EntryRef &, const EntryRef &) = default;
    };
    EntryRef entryRef(qsizetype row) const { return m_rows[size_t(row)]; }
    void setEntryRef(qsizetype row, EntryRef ref) { m_rows[size_t(row)] = ref; }
    void insertEntryRef(qsizetype row, EntryRef ref) { m_rows.insert(m_rows.begin() + row, ref); }
    // Puts entries back so that refs[i] ends up at rows[i] (rising), in one pass.
    void insertEntryRefs(const std::vector<qsizetype> &rows, const std::vector<EntryRef> &refs);

    // Memory the entries take: their references and arenas.
    qint64 entryBytes() const;

    // All entries with the arenas that hold their bytes, moved out whole: the table
    // is left without entries. Nothing is copied either way.
    Entries takeEntries();
    // Replaces the entries, and their arenas, by `entries`.
    void putEntries(Entries &&entries);

    // What a save should write back.
    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }
    LineEnding lineEnding() const { return m_lineEnding; }
    void setLineEnding(LineEnding ending) { m_lineEnding = ending; }
    // The separator of the delimited text (CSV) the table saves as, or 0 for a table file.
    char separator() const { return m_separator; }
    void setSeparator(char separator) { m_separator = separator; }
    // False once a text that Windows-1252 cannot hold has entered the table; it may
    // have left again since, so a save looks at what is written.
    bool fitsWindows1252() const { return m_fitsWindows1252; }
    // Undo gives back what the flag was before a step.
    void setFitsWindows1252(bool fits) { m_fitsWindows1252 = fits; }

    // A copy to read on another thread while this table goes on changing: it copies
    // the 12-byte references and shares the arenas, which this table then never
    // appends to (a shared arena is left for a fresh one). It is made in slices, so
    // that a large table never holds up its thread for long: each call copies up to
    // `count` more references into `copy` and says whether all are there;
    // finishSnapshot then adds the rest. The table must not change between the first
    // slice and the finish.
    bool copyReferences(Table &copy, qsizetype count) const;
    void finishSnapshot(Table &copy) const;

    // Removes all entries and columns and forgets how the last file was written.
    void clear();

    // Adopts a whole file's UTF-8 bytes as an arena. Lines are then added with
    // appendRawLine, by their place in that buffer. Used by the file reader.
    void adoptArena(QByteArray &&utf8);
    void reserveEntries(qsizetype count);
    void appendRawLine(qsizetype offset, qsizetype length);
    // The same for a reader that indexes the arena on several threads: appends `count`
    // entries that each thread then points at their lines with setRawLine (every
    // position from one thread only, and no other call meanwhile); the ones left
    // unused go with removeEntries.
    void appendRawLines(qsizetype count);
    void setRawLine(qsizetype row, qsizetype offset, qsizetype length) {
        m_rows[size_t(row)] = rawRef(offset, length);
    }
    void removeEntries(qsizetype first, qsizetype count);
    void appendRawColumn(const QString &title);
    // Marks that the table holds text Windows-1252 cannot represent.
    void markNotWindows1252() { m_fitsWindows1252 = false; }

    // A TAB or line break in a text would split the file on save; it is stored as a
    // single blank instead.
    static QString storableText(const QString &text);
    static constexpr bool blankedInText(char16_t ch) {
        return ch == u'\t' || ch == u'\r' || ch == u'\n';
    }
    static constexpr char16_t blankForBreak = u' ';

private:
    // Where an entry's line is: arena index in the top 16 bits, offset in the rest.
    using RowRef = EntryRef;
    static_assert(sizeof(RowRef) == 12);
    static constexpr int arenaShift = 48;
    static constexpr std::uint64_t offsetMask = (std::uint64_t(1) << arenaShift) - 1;

    // A line of the last arena.
    RowRef rawRef(qsizetype offset, qsizetype length) const {
        const std::uint64_t loc =
            (std::uint64_t(m_arenas.size() - 1) << arenaShift) | std::uint64_t(offset);
        return RowRef{std::uint32_t(loc), std::uint32_t(loc >> 32), std::uint32_t(length)};
    }
    RowRef storeLine(QByteArrayView line);
    // The arena and offset of an entry's bytes, in the order they lie in memory.
    static std::uint64_t placeOf(const RowRef &ref) {
        return (std::uint64_t(ref.locHigh) << 32) | ref.locLow;
    }
    // The lines of the entries of [begin, end) in the order they lie in memory, a
    // region of a few hundred kilobytes at a time (in entry order within a region),
    // each with its entry's distance from `begin`.
    struct PlacedLine {
        const char *data;
        std::uint32_t length;
        std::uint32_t entry;
    };
    BigBuffer<PlacedLine> linesByPlace(qsizetype begin, qsizetype end) const;
    // How many entries' lines are put in place order at a time: the whole range's
    // would take 16 bytes an entry beside what the pass itself holds (160 MB for a
    // sort of 10M entries, which passed the memory a sort may take).
    static constexpr qsizetype placedPiece = qsizetype(1) << 20;
    // Whether the entries' lines take more than two cache lines (128 bytes) on average.
    bool longLines() const;
    static void prefetchPlacedLine(const PlacedLine &line, qsizetype reach);
    RowRef storeFields(const QStringList &fields);
    QByteArrayView lineOf(const RowRef &ref) const;
    void noteText(const QString &text);

    std::vector<Column> m_columns;
    // Unset where it grows: every place is written before it is read (a read, a new
    // order), and a block of millions of references takes memory only as it is.
    BigBuffer<RowRef> m_rows;
    std::vector<QByteArray> m_arenas;
    TextEncoding m_encoding = TextEncoding::Windows1252;
    LineEnding m_lineEnding = LineEnding::CrLf;
    char m_separator = 0;
    bool m_fitsWindows1252 = true;
};

// An order of a table's entries: their references alone, without the bytes.
class Table::Order {
public:
    qint64 bytes() const { return qint64(m_rows.capacity() * sizeof(EntryRef)); }
    // Where the entry `ref` refers to stands in this order, or -1: a pass over it all.
    qsizetype indexOf(EntryRef ref) const {
        const auto at = std::find(m_rows.begin(), m_rows.end(), ref);
        return at == m_rows.end() ? -1 : qsizetype(at - m_rows.begin());
    }

private:
    friend class Table;
    decltype(Table::m_rows) m_rows;
};

// The new places of a few entries, noted while an order is made (Table::ordered): a
// window keeps indexes of a few entries, and every entry's new place would be a write
// anywhere in four bytes an entry. The two threads that make an order note different
// entries.
class Table::WatchedPlaces {
public:
    static constexpr qsizetype most = 64;
    // At most `most` different entries.
    explicit WatchedPlaces(const std::vector<qsizetype> &entries) {
        Q_ASSERT(qsizetype(entries.size()) <= most);
        for (qsizetype entry : entries)
            m_slots[slotOf(entry)].entry = entry;
    }
    void note(qsizetype entry, qsizetype place) {
        if (Slot &slot = m_slots[slotOf(entry)]; slot.entry == entry)
            slot.place = place;
    }
    // The new place of a watched entry, or -1.
    qsizetype placeOf(qsizetype entry) const {
        const Slot &slot = m_slots[slotOf(entry)];
        return slot.entry == entry ? slot.place : -1;
    }

private:
    struct Slot {
        qsizetype entry = -1;
        qsizetype place = -1;
    };
    static constexpr size_t slots = 256; // a quarter full at most: few steps past the first
    // The entry's slot, or the free one where it would go.
    size_t slotOf(qsizetype entry) const {
        size_t i = size_t((std::uint64_t(entry) * 0x9E3779B97F4A7C15ull) >> 56);
        while (m_slots[i].entry >= 0 && m_slots[i].entry != entry)
            i = (i + 1) % slots;
        return i;
    }
    std::array<Slot, slots> m_slots{};
};

// Entries taken out of a table with their bytes (see Table::takeEntries).
class Table::Entries {
public:
    qsizetype count() const { return qsizetype(m_rows.size()); }
    // Memory held: the references and the arenas.
    qint64 bytes() const { return m_bytes; }

private:
    friend class Table;
    decltype(Table::m_rows) m_rows;
    std::vector<QByteArray> m_arenas;
    qint64 m_bytes = 0;
};

// Each pass over millions of lines asks for these at every line: they are here to be
// inlined.
inline QByteArrayView Table::lineOf(const RowRef &ref) const {
    const std::uint64_t loc = placeOf(ref);
    const QByteArray &arena = m_arenas[size_t(loc >> arenaShift)];
    return QByteArrayView(arena.constData() + (loc & offsetMask), ref.length);
}

inline QByteArrayView Table::rawLine(qsizetype row) const {
    return lineOf(m_rows[size_t(row)]);
}

inline void Table::prefetchLine(qsizetype row, qsizetype bytes) const {
    if (row < 0 || row >= entryCount())
        return;
    const QByteArrayView line = rawLine(row);
    bytescan::prefetchBytes(line.data(), std::min(line.size(), bytes));
}

inline void Table::prefetchPlace(qsizetype row) const {
    if (row >= 0 && row < entryCount())
        bytescan::prefetchBytes(&m_rows[size_t(row)], sizeof(RowRef));
}

inline void Table::prefetchPlacedLine(const PlacedLine &line, qsizetype reach) {
    bytescan::prefetchBytes(line.data, std::min(qsizetype(line.length), reach));
}

template <typename Visit, typename Ahead>
void Table::visitLinesByPlace(qsizetype begin, qsizetype end, const Visit &visit,
                              const Ahead &ahead, qsizetype reach) const {
    if (nearlyInPlaceOrder(begin, end)) {
        // Lines in order. The processor's own prefetch follows short lines, and asking
        // for them as well only took time (a tenth of a sort of other scripts); of long
        // lines a pass reads a field here and there, in steps it does not follow.
        const bool ask = longLines();
        for (qsizetype row = begin; row < end; ++row) {
            if (ask)
                prefetchAhead(row, reach);
            visit(row, rawLine(row));
        }
        return;
    }
    // A region's lines come in entry order, from anywhere in it: ask for them ahead.
    for (qsizetype from = begin; from < end; from += placedPiece) {
        const BigBuffer<PlacedLine> lines = linesByPlace(from, std::min(end, from + placedPiece));
        for (size_t k = 0; k < lines.size(); ++k) {
            if (k + prefetchDistance < lines.size()) {
                prefetchPlacedLine(lines[k + prefetchDistance], reach);
                ahead(from + qsizetype(lines[k + prefetchDistance].entry));
            }
            const PlacedLine &line = lines[k];
            visit(from + qsizetype(line.entry), QByteArrayView(line.data, line.length));
        }
    }
}

} // namespace velmora
