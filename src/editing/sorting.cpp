#include "sorting.h"

#include "sortkeys.h"
#include "textsort.h"
#include "twothreads.h"

#include <algorithm>
#include <bit>
#include <cstdint>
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

struct ValueRecord {
    std::uint64_t key;
    qsizetype row;
    bool operator<(const ValueRecord &other) const {
        return key != other.key ? key < other.key : row < other.row;
    }
};

// Number and Date columns: texts that read as no value come first, then by value;
// equal values keep their order. Descending turns the keys around, not the entries,
// so that equal values still keep their order.
std::vector<qsizetype> byValue(const Table &table, int column, bool descending, ColumnType type) {
    const qsizetype count = table.entryCount();
    const bool parallel = count >= parallelSortMinimum;
    const qsizetype mid = parallel ? count / 2 : count;
    const QLocale locale;
    std::vector<ValueRecord> halves[2];
    const auto sortHalf = [&](std::vector<ValueRecord> &records, qsizetype begin, qsizetype end) {
        records.reserve(size_t(end - begin));
        const auto add = [&](qsizetype row, std::optional<double> value) {
            const std::uint64_t key = orderedBits(value);
            records.push_back({descending ? ~key : key, row});
        };
        if (type == ColumnType::Number) {
            const sortkeys::NumberReader numbers(locale);
            for (qsizetype row = begin; row < end; ++row)
                add(row, numbers.value(table.rawField(row, column)));
        } else {
            const sortkeys::DateReader dates(locale);
            for (qsizetype row = begin; row < end; ++row)
                add(row, dates.value(table.text(row, column)));
        }
        std::sort(records.begin(), records.end());
    };
    runOnTwoThreads(
        parallel, [&] { sortHalf(halves[1], mid, count); }, [&] { sortHalf(halves[0], 0, mid); });

    std::vector<qsizetype> order(static_cast<size_t>(count));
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

} // namespace velmora
