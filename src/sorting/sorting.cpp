#include "sorting.h"

#include "sortkeys.h"
#include "support/fieldbytes.h"
#include "support/twothreads.h"
#include "textsort.h"

#include "table/textencoding.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <exception>
#include <numeric>
#include <optional>

namespace velmora {

namespace {

std::vector<qsizetype> identity(qsizetype count) {
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    return order;
}

// A value as an unsigned number in the same order, above 0, which stands for no value.
// Zero and minus zero are the same value.
std::uint64_t orderedBits(std::optional<double> value) {
    if (!value)
        return 0;
    const double v = *value == 0 ? 0.0 : *value;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    return (bits & sign) ? ~bits : bits | sign;
}

// A key and its entry in twelve bytes, for arrays of millions. 32 bits number the
// entries: a table of more would need some 50 GB for their references alone.
struct ValueRecord {
    std::uint32_t keyLow;
    std::uint32_t keyHigh;
    std::uint32_t row;

    std::uint64_t key() const { return (std::uint64_t(keyHigh) << 32) | keyLow; }
    bool operator<(const ValueRecord &other) const {
        return key() != other.key() ? key() < other.key() : row < other.row;
    }
};
static_assert(sizeof(ValueRecord) == 12);

// Sorts records that come in the order of their entries by key, equal keys keeping
// that order: a radix sort over the key's bytes from the lowest, passing over bytes
// that all keys share. `spare` is scratch room of the same size.
void radixSort(BigVector<ValueRecord> &records, BigVector<ValueRecord> &spare) {
    const size_t n = records.size();
    if (n < 2)
        return;
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const ValueRecord &r : records) {
        const std::uint64_t key = r.key();
        for (int b = 0; b < 8; ++b)
            ++counts[size_t(b)][(key >> (8 * b)) & 0xFF];
    }
    spare.resize(n);
    ValueRecord *from = records.data();
    ValueRecord *to = spare.data();
    for (int b = 0; b < 8; ++b) {
        std::array<size_t, 256> &at = counts[size_t(b)];
        if (at[(from[0].key() >> (8 * b)) & 0xFF] == n)
            continue;
        size_t next = 0;
        for (size_t &c : at) {
            const size_t count = c;
            c = next;
            next += count;
        }
        for (size_t i = 0; i < n; ++i)
            to[at[(from[i].key() >> (8 * b)) & 0xFF]++] = from[i];
        std::swap(from, to);
    }
    if (from != records.data())
        records.swap(spare);
}

// Number and Date columns: texts that read as no value come first, then by value;
// equal values keep their order. Descending turns the keys around, not the entries,
// so that equal values still keep their order.
std::vector<qsizetype> byValue(const Table &table, int column, bool descending, ColumnType type) {
    const qsizetype count = table.entryCount();
    const bool parallel = count >= twoThreadMinimum;
    const qsizetype mid = parallel ? count / 2 : count;
    const QLocale locale;
    BigVector<ValueRecord> halves[2];
    const auto sortHalf = [&](BigVector<ValueRecord> &records, qsizetype begin, qsizetype end) {
        // Each record goes to its entry's place, whatever order the lines are read in,
        // so that equal values keep their entries' order through the radix sort.
        records.resize(size_t(end - begin));
        const auto put = [&](qsizetype row, std::optional<double> value) {
            const std::uint64_t bits = orderedBits(value);
            const std::uint64_t key = descending ? ~bits : bits;
            records[size_t(row - begin)] = {std::uint32_t(key), std::uint32_t(key >> 32),
                                            std::uint32_t(row)};
        };
        if (type == ColumnType::Number) {
            const sortkeys::NumberReader numbers(locale);
            table.visitLinesByPlace(begin, end, [&](qsizetype row, QByteArrayView line) {
                put(row, numbers.value(fieldOfLine(line, column)));
            });
        } else {
            // Texts in the locale's numeric formats read straight from their bytes.
            // The general way tries the locale's formats one by one, some tens of
            // microseconds; the texts it reads repeat, so each is read once.
            constexpr qsizetype rememberedMaximum = qsizetype(1) << 18;
            sortkeys::DateReader dates(locale);
            QHash<QByteArrayView, std::optional<double>> read;
            table.visitLinesByPlace(begin, end, [&](qsizetype row, QByteArrayView line) {
                const QByteArrayView bytes = fieldOfLine(line, column);
                std::optional<double> value;
                if (dates.readBytes(bytes, value)) {
                    put(row, value);
                    return;
                }
                const auto known = read.constFind(bytes);
                if (known != read.cend()) {
                    put(row, *known);
                    return;
                }
                value = dates.value(textencoding::fromUtf8Text(bytes));
                if (read.size() < rememberedMaximum)
                    read.insert(bytes, value);
                put(row, value);
            });
        }
        BigVector<ValueRecord> spare;
        radixSort(records, spare);
    };
    runOnTwoThreads(
        parallel, [&] { sortHalf(halves[1], mid, count); }, [&] { sortHalf(halves[0], 0, mid); });

    // Huge pages for the result too, before it is first touched.
    std::vector<qsizetype> order;
    order.reserve(size_t(count));
    adviseHugePages(order.data(), qsizetype(size_t(count) * sizeof(qsizetype)));
    order.resize(size_t(count));
    const auto emit = [&](qsizetype at, const ValueRecord &r) { order[size_t(at)] = r.row; };
    mergeOnTwoThreads(halves[0].data(), qsizetype(halves[0].size()), halves[1].data(),
                      qsizetype(halves[1].size()), parallel, std::less<ValueRecord>(), emit, emit);
    return order;
}

} // namespace

std::vector<qsizetype> sortPermutation(const Table &table, int column, bool descending) {
    if (column < 0 || column >= table.columnCount())
        return identity(table.entryCount());
    switch (table.columnType(column)) {
    case ColumnType::Number:
    case ColumnType::Date:
        return byValue(table, column, descending, table.columnType(column));
    case ColumnType::Text:
        break;
    }
    return textSortPermutation(table, column, descending);
}

namespace {

// An order that moves nothing (the table was in it already) is no step.
bool movesEntries(const std::vector<qsizetype> &order) {
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != qsizetype(i))
            return true;
    }
    return false;
}

} // namespace

SortOutcome sortOutcome(const Table &table, int column, bool descending) {
    SortOutcome out;
    try {
        const std::vector<qsizetype> order = sortPermutation(table, column, descending);
        if (qsizetype(order.size()) != table.entryCount())
            return out;
        if (movesEntries(order))
            out.change = TableModel::prepareOrder(table, order);
        out.finished = true;
    } catch (const std::exception &) {
        out = {};
    }
    return out;
}

} // namespace velmora
