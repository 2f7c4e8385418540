#pragma once

#include "textencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

// Asks the system to back a large buffer with huge pages where it can, before the
// buffer is first written: on some virtual machines the first touch of every small
// page costs tens of microseconds, which for a table of a gigabyte adds up to seconds.
void adviseHugePages(void *data, qsizetype size);

// An allocator that gives large blocks huge pages, for the arrays of millions of
// entries (references, orders, sort keys).
template <typename T> struct LargeBlockAllocator {
    using value_type = T;
    LargeBlockAllocator() = default;
    template <typename U> LargeBlockAllocator(const LargeBlockAllocator<U> &) {}
    T *allocate(std::size_t n) {
        T *p = std::allocator<T>().allocate(n);
        adviseHugePages(p, qsizetype(n * sizeof(T)));
        return p;
    }
    void deallocate(T *p, std::size_t n) { std::allocator<T>().deallocate(p, n); }
    template <typename U> bool operator==(const LargeBlockAllocator<U> &) const { return true; }
};

// How a column's texts order when its title is clicked.
enum class ColumnType { Text, Number, Date };

// Line ends a table file was read with; a save writes the same.
enum class LineEnding { CrLf, Lf };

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
    // the columns after it keep their own texts.
    void removeColumn(int index);
    void removeAllColumns();

    // Entries
    qsizetype entryCount() const { return qsizetype(m_rows.size()); }
    // Appends an entry with the given fields (at least its own text); returns its position.
    qsizetype addEntry(const QStringList &fields);
    qsizetype addEntry(const QString &text) { return addEntry(QStringList{text}); }
    void insertEntry(qsizetype position, const QStringList &fields);
    void removeEntry(qsizetype row);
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

    // Puts the entries in a new order: entry i becomes the old entry order[i].
    // `order` must be a permutation of 0 .. entryCount() - 1.
    void reorder(const std::vector<qsizetype> &order);
    // The same in two steps, for large tables: inOrder only reads the table, so it may
    // run on another thread while this one goes on, and adopt swaps its result in at
    // once. Nothing may change the table in between.
    class Reordered;
    Reordered inOrder(const std::vector<qsizetype> &order) const;
    void adopt(Reordered &&reordered);

    // What a save should write back.
    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding) { m_encoding = encoding; }
    LineEnding lineEnding() const { return m_lineEnding; }
    void setLineEnding(LineEnding ending) { m_lineEnding = ending; }
    // False once a text that Windows-1252 cannot hold has entered the table; it may
    // have left again since, so a save looks at what is written.
    bool fitsWindows1252() const { return m_fitsWindows1252; }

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

private:
    // Where an entry's line is: arena index in the top 16 bits, offset in the rest.
    struct RowRef {
        std::uint32_t locLow;
        std::uint32_t locHigh;
        std::uint32_t length;
    };
    static_assert(sizeof(RowRef) == 12);
    using Rows = std::vector<RowRef, LargeBlockAllocator<RowRef>>;
    static constexpr int arenaShift = 48;

    // A line of the last arena.
    RowRef rawRef(qsizetype offset, qsizetype length) const {
        const std::uint64_t loc =
            (std::uint64_t(m_arenas.size() - 1) << arenaShift) | std::uint64_t(offset);
        return RowRef{std::uint32_t(loc), std::uint32_t(loc >> 32), std::uint32_t(length)};
    }
    RowRef storeLine(QByteArrayView line);
    QByteArrayView lineOf(const RowRef &ref) const;
    void noteText(const QString &text);

    std::vector<Column> m_columns;
    Rows m_rows;
    std::vector<QByteArray> m_arenas;
    TextEncoding m_encoding = TextEncoding::Windows1252;
    LineEnding m_lineEnding = LineEnding::CrLf;
    bool m_fitsWindows1252 = true;
};

// The references of a table's entries in a new order, from Table::inOrder.
class Table::Reordered {
public:
    Reordered() = default;
    qsizetype entryCount() const { return qsizetype(m_rows.size()); }

private:
    friend class Table;
    Rows m_rows;
};

} // namespace velmora
