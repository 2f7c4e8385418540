#include "table.h"

#include "support/bytescan.h"
#include "support/fieldbytes.h"
#include "support/twothreads.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velmora {

namespace {

// Makes each TAB or line break from `from` on a blank (see Table::storableText).
void blankBreaks(QString &text, qsizetype from) {
    for (qsizetype k = from; k < text.size(); ++k) {
        if (Table::blankedInText(text[k].unicode()))
            text[k] = QChar(Table::blankForBreak);
    }
}

// An entry's line as text: its fields, each made storable, joined by TAB. Built in
// one piece, so that an entry costs one conversion to UTF-8 (a paste makes many).
QString joinFields(const QStringList &fields) {
    qsizetype size = std::max<qsizetype>(0, fields.size() - 1);
    for (const QString &field : fields)
        size += field.size();
    QString line;
    line.reserve(size);
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line.append(u'\t');
        const qsizetype from = line.size();
        line.append(fields[i]);
        blankBreaks(line, from);
    }
    return line;
}

} // namespace

Table::Table() = default;
Table::~Table() = default;
Table::Table(Table &&) noexcept = default;
Table &Table::operator=(Table &&) noexcept = default;

QString Table::storableText(const QString &text) {
    QString out = text;
    blankBreaks(out, 0);
    return out;
}

void Table::noteText(const QString &text) {
    if (m_fitsWindows1252 && !textencoding::fitsWindows1252(text))
        m_fitsWindows1252 = false;
}

void Table::addColumn(const QString &title, int width) {
    const QString stored = storableText(title);
    noteText(stored);
    m_columns.push_back(Column{stored, width, ColumnType::Text});
}

void Table::appendRawColumn(const QString &title) {
    m_columns.push_back(Column{title, defaultColumnWidth, ColumnType::Text});
}

void Table::setColumnTitle(int index, const QString &title) {
    const QString stored = storableText(title);
    noteText(stored);
    m_columns[size_t(index)].title = stored;
}

void Table::setColumnWidth(int index, int width) {
    m_columns[size_t(index)].width = width;
}

void Table::setColumnType(int index, ColumnType type) {
    m_columns[size_t(index)].type = type;
}

Table::Entries Table::removeColumn(int index) {
    m_columns.erase(m_columns.begin() + index);
    // Rewrite the entries into one fresh arena without the column's text; entries
    // that hold no text there stay as they are.
    QByteArray arena;
    qsizetype total = 0;
    for (const RowRef &ref : m_rows)
        total += ref.length;
    arena.reserve(total);
    decltype(m_rows) rows;
    rows.reserve(m_rows.size());
    for (const RowRef &ref : m_rows) {
        const QByteArrayView line = lineOf(ref);
        const qsizetype start = fieldStart(line, index);
        const qsizetype offset = arena.size();
        if (start < 0) {
            arena.append(line);
        } else {
            const qsizetype end = fieldEnd(line, start);
            if (start == 0) {
                // The own text goes; the first sub-item becomes the own text.
                arena.append(end < line.size() ? line.sliced(end + 1) : QByteArrayView());
            } else {
                arena.append(line.first(start - 1));
                arena.append(line.sliced(end));
            }
        }
        rows.push_back(RowRef{std::uint32_t(offset), std::uint32_t(quint64(offset) >> 32),
                              std::uint32_t(arena.size() - offset)});
    }
    Entries before = takeEntries();
    m_arenas.push_back(std::move(arena));
    m_rows = std::move(rows);
    return before;
}

void Table::removeAllColumns() {
    m_columns.clear();
}

void Table::insertColumn(int index, const Column &column) {
    noteText(column.title);
    m_columns.insert(m_columns.begin() + index, column);
}

void Table::eraseColumn(int index) {
    m_columns.erase(m_columns.begin() + index);
}

qint64 Table::entryBytes() const {
    qint64 total = qint64(m_rows.capacity() * sizeof(EntryRef));
    for (const QByteArray &arena : m_arenas)
        total += arena.capacity();
    return total;
}

Table::Entries Table::takeEntries() {
    Entries out;
    out.m_bytes = entryBytes();
    out.m_rows = std::move(m_rows);
    out.m_arenas = std::move(m_arenas);
    m_rows.clear();
    m_arenas.clear();
    return out;
}

void Table::putEntries(Entries &&entries) {
    m_rows = std::move(entries.m_rows);
    m_arenas = std::move(entries.m_arenas);
    entries.m_rows.clear();
    entries.m_arenas.clear();
    entries.m_bytes = 0;
}

Table::RowRef Table::storeLine(QByteArrayView line) {
    // New and edited lines go to a growing arena of their own, never into a file's.
    // An arena a snapshot still shares would be copied whole by the first append.
    if (m_arenas.empty() || m_arenas.back().capacity() == 0 || !m_arenas.back().isDetached() ||
        m_arenas.back().size() + line.size() > m_arenas.back().capacity()) {
        if (m_arenas.empty() || m_arenas.back().capacity() == 0 || !m_arenas.back().isDetached() ||
            m_arenas.back().size() > (1 << 20)) {
            QByteArray fresh;
            fresh.reserve(std::max<qsizetype>(1 << 16, line.size()));
            m_arenas.push_back(std::move(fresh));
        } else {
            m_arenas.back().reserve(
                std::max(2 * m_arenas.back().capacity(), m_arenas.back().size() + line.size()));
        }
    }
    QByteArray &arena = m_arenas.back();
    const std::uint64_t loc =
        (std::uint64_t(m_arenas.size() - 1) << arenaShift) | std::uint64_t(arena.size());
    arena.append(line);
    return RowRef{std::uint32_t(loc), std::uint32_t(loc >> 32), std::uint32_t(line.size())};
}

Table::RowRef Table::storeFields(const QStringList &fields) {
    const QString line = joinFields(fields);
    noteText(line);
    return storeLine(line.toUtf8());
}

qsizetype Table::addEntry(const QStringList &fields) {
    m_rows.push_back(storeFields(fields));
    return entryCount() - 1;
}

void Table::insertEntry(qsizetype position, const QStringList &fields) {
    m_rows.insert(m_rows.begin() + position, storeFields(fields));
}

void Table::insertEntries(qsizetype position, const std::vector<QStringList> &entries) {
    // Appended, then turned into place: one move of the references after `position`.
    const size_t before = m_rows.size();
    m_rows.reserve(before + entries.size());
    for (const QStringList &fields : entries)
        addEntry(fields);
    std::rotate(m_rows.begin() + position, m_rows.begin() + qsizetype(before), m_rows.end());
}

void Table::removeEntry(qsizetype row) {
    m_rows.erase(m_rows.begin() + row);
}

void Table::eraseEntries(const std::vector<qsizetype> &rows) {
    auto next = rows.begin();
    size_t kept = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (next != rows.end() && *next == qsizetype(i)) {
            ++next;
            continue;
        }
        m_rows[kept++] = m_rows[i];
    }
    m_rows.resize(kept);
}

void Table::insertEntryRefs(const std::vector<qsizetype> &rows, const std::vector<EntryRef> &refs) {
    // In place, from the back: after a delete the references still have room, so
    // putting millions back takes no new block (whose first touch is slow).
    size_t from = m_rows.size(); // the staying entries not yet moved: [0, from)
    m_rows.resize(m_rows.size() + rows.size());
    size_t to = m_rows.size(); // the places not yet filled: [0, to)
    for (size_t i = rows.size(); i-- > 0;) {
        const size_t at = size_t(rows[i]);
        const size_t moving = to - at - 1; // the staying entries after this one
        std::copy_backward(m_rows.begin() + qsizetype(from - moving),
                           m_rows.begin() + qsizetype(from), m_rows.begin() + qsizetype(to));
        from -= moving;
        m_rows[at] = refs[i];
        to = at;
    }
}

void Table::removeAllEntries() {
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_arenas.clear();
}

int Table::fieldCount(qsizetype row) const {
    const QByteArrayView line = rawLine(row);
    return int(line.count('\t')) + 1;
}

bool Table::longLines() const {
    constexpr qint64 longLine = 128;
    qint64 bytes = 0;
    for (const QByteArray &arena : m_arenas)
        bytes += arena.size();
    return bytes > longLine * qint64(m_rows.size());
}

qsizetype Table::fieldReach(int column) const {
    constexpr qsizetype samples = 256;
    constexpr qsizetype cacheLine = 64;
    const qsizetype count = entryCount();
    const qsizetype taken = std::min(count, samples);
    qsizetype farthest = 0;
    for (qsizetype k = 0; k < taken; ++k) {
        const QByteArrayView line = rawLine(k * (count / taken));
        // A line without the field is read to its end to know it.
        const qsizetype start = fieldStart(line, column);
        farthest = std::max(farthest, start < 0 ? line.size() : fieldEnd(line, start));
    }
    return std::min(wholeLine, (farthest / cacheLine + 1) * cacheLine);
}

bool Table::nearlyInPlaceOrder(qsizetype begin, qsizetype end) const {
    // Nearly in order: one entry in sixteen or fewer lies away from where the line
    // above it ends. Rising places are not enough: a sort that keeps equal values in
    // entry order leaves each value's entries rising across the whole arena, a new
    // place at every step.
    constexpr std::uint64_t near = 4096;
    const qsizetype count = end - begin;
    qsizetype jumps = 0;
    // Counted until they decide: after a sort nearly every entry jumps.
    for (qsizetype row = begin + 1; row < end && jumps * 16 <= count; ++row) {
        const RowRef &above = m_rows[size_t(row - 1)];
        // Unsigned: a place before the line above counts as far.
        jumps += placeOf(m_rows[size_t(row)]) - (placeOf(above) + above.length) > near;
    }
    return jumps * 16 <= count;
}

BigBuffer<Table::PlacedLine> Table::linesByPlace(qsizetype begin, qsizetype end) const {
    const qsizetype count = end - begin;
    // Regions small enough to stay in the processor's cache while their entries are
    // read (512 KB for a gigabyte), and few enough to count cheaply (some thousands).
    qsizetype bytes = 0;
    for (const QByteArray &arena : m_arenas)
        bytes += arena.size();
    const int bits = std::max(6, int(std::bit_width(std::uint64_t(bytes) / 4096)));
    std::vector<std::uint32_t> firstRegion(m_arenas.size() + 1);
    for (size_t a = 0; a < m_arenas.size(); ++a)
        firstRegion[a + 1] = firstRegion[a] + std::uint32_t((m_arenas[a].size() >> bits) + 1);
    const auto regionOf = [&](qsizetype row) {
        const std::uint64_t place = placeOf(m_rows[size_t(row)]);
        return firstRegion[size_t(place >> arenaShift)] +
               std::uint32_t((place & offsetMask) >> bits);
    };
    // A counting sort by region, which keeps entry order within each.
    std::vector<std::uint32_t> next(size_t(firstRegion.back()) + 1, 0);
    for (qsizetype row = begin; row < end; ++row)
        ++next[regionOf(row) + 1];
    for (size_t r = 1; r < next.size(); ++r)
        next[r] += next[r - 1];
    BigBuffer<PlacedLine> lines;
    lines.resize(size_t(count));
    for (qsizetype row = begin; row < end; ++row) {
        const QByteArrayView line = rawLine(row);
        lines[next[regionOf(row)]++] = {line.data(), std::uint32_t(line.size()),
                                        std::uint32_t(row - begin)};
    }
    return lines;
}

QByteArrayView Table::rawField(qsizetype row, int field) const {
    return fieldOfLine(rawLine(row), field);
}

QString Table::text(qsizetype row, int field) const {
    return textencoding::fromUtf8Text(rawField(row, field));
}

QStringList Table::fields(qsizetype row) const {
    QStringList out;
    const QByteArrayView line = rawLine(row);
    qsizetype start = 0;
    while (true) {
        const qsizetype end = fieldEnd(line, start);
        out.append(textencoding::fromUtf8Text(line.sliced(start, end - start)));
        if (end == line.size())
            break;
        start = end + 1;
    }
    return out;
}

void Table::setText(qsizetype row, int field, const QString &text) {
    QStringList all = fields(row);
    while (all.size() <= field)
        all.append(QString());
    all[field] = text;
    setFields(row, all);
}

void Table::setFields(qsizetype row, const QStringList &fields) {
    m_rows[size_t(row)] = storeFields(fields);
}

void Table::addSubItem(qsizetype row, const QString &text) {
    QStringList all = fields(row);
    all.append(text);
    setFields(row, all);
}

Table::Order Table::reorder(EntryOrder order) {
    Order other = ordered(std::move(order));
    swapOrder(other);
    return other;
}

Table::Order Table::ordered(EntryOrder order, std::uint32_t *newPlace, const WorkStop &stop,
                            WatchedPlaces *watched) const {
    Order out;
    const qsizetype count = qsizetype(order.size());
    out.m_rows.resize(size_t(count));
    // Each reference is read from anywhere in the old order: ask for them ahead.
    const auto gather = [&](qsizetype begin, qsizetype end) {
        constexpr qsizetype releaseEvery = releaseStepBytes / qsizetype(sizeof(qsizetype));
        qsizetype released = begin;
        for (qsizetype i = begin; i < end; ++i) {
            if (i + prefetchDistance < end)
                prefetchPlace(order[size_t(i + prefetchDistance)]);
            const qsizetype entry = order[size_t(i)];
            out.m_rows[size_t(i)] = m_rows[size_t(entry)];
            if (newPlace)
                newPlace[entry] = std::uint32_t(i);
            else if (watched)
                watched->note(entry, i);
            if (i - released == releaseEvery) {
                stop.check();
                // Whole pages only: the other thread's half is never touched.
                releasePages(order.data() + released, order.data() + i);
                released = i;
            }
        }
    };
    const bool parallel = count >= twoThreadMinimum;
    const qsizetype mid = parallel ? count / 2 : count;
    runOnTwoThreads(
        parallel, [&] { gather(mid, count); }, [&] { gather(0, mid); });
    stop.check();
    return out;
}

void Table::swapOrder(Order &order) {
    std::swap(m_rows, order.m_rows);
}

bool Table::copyReferences(Table &copy, qsizetype count) const {
    if (copy.m_rows.empty())
        copy.m_rows.reserve(m_rows.size());
    const size_t from = copy.m_rows.size();
    const size_t to = std::min(m_rows.size(), from + size_t(count));
    copy.m_rows.insert(copy.m_rows.end(), m_rows.begin() + qsizetype(from),
                       m_rows.begin() + qsizetype(to));
    return to == m_rows.size();
}

void Table::finishSnapshot(Table &copy) const {
    copy.m_columns = m_columns;
    copy.m_arenas = m_arenas;
    copy.m_encoding = m_encoding;
    copy.m_lineEnding = m_lineEnding;
    copy.m_fitsWindows1252 = m_fitsWindows1252;
}

void Table::clear() {
    m_columns.clear();
    removeAllEntries();
    m_encoding = TextEncoding::Windows1252;
    m_lineEnding = LineEnding::CrLf;
    m_separator = 0;
    m_fitsWindows1252 = true;
}

void Table::adoptArena(QByteArray &&utf8) {
    m_arenas.push_back(std::move(utf8));
}

void Table::reserveEntries(qsizetype count) {
    m_rows.reserve(size_t(count));
}

void Table::appendRawLine(qsizetype offset, qsizetype length) {
    m_rows.push_back(rawRef(offset, length));
}

void Table::appendRawLines(qsizetype count) {
    m_rows.resize(m_rows.size() + size_t(count));
}

void Table::removeEntries(qsizetype first, qsizetype count) {
    m_rows.erase(m_rows.begin() + first, m_rows.begin() + first + count);
}

} // namespace velmora
