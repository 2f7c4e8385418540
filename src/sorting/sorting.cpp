#include "sorting.h"

#include "sortkeys.h"
#include "support/bytescan.h"
#include "support/fieldbytes.h"
#include "support/twothreads.h"
#include "textsort.h"

#include "table/textencoding.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <exception>
#include <functional>
#include <numeric>
#include <optional>

namespace velmora {

namespace {

EntryOrder identity(qsizetype count) {
    EntryOrder order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    return order;
}

// A value as an unsigned number in the same order, above 0, which stands for no value:
// its magnitude's bits above or below the middle. Zero and minus zero are the same
// value. Whole numbers keep the low zeros of their bits either side of zero, so that
// they lie on a common step (see KeySpacing).
std::uint64_t orderedBits(std::optional<double> value) {
    if (!value)
        return 0;
    const double v = *value == 0 ? 0.0 : *value;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    constexpr std::uint64_t sign = std::uint64_t(1) << 63;
    const std::uint64_t magnitude = bits & ~sign;
    return (bits & sign) ? sign - magnitude : sign + magnitude;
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
// that order: a radix sort over the bytes of `keyOf(record)` from bit `lowBits` up,
// passing over bytes that all keys share. `spare` is scratch room of the same size.
template <typename Record, typename KeyOf>
void radixSort(BigVector<Record> &records, BigVector<Record> &spare, const KeyOf &keyOf,
               int lowBits) {
    const size_t n = records.size();
    if (n < 2)
        return;
    const int digits = (64 - lowBits + 7) / 8;
    const auto digit = [&](const Record &r, int d) {
        return size_t(keyOf(r) >> (lowBits + 8 * d)) & 0xFF;
    };
    std::array<std::array<size_t, 256>, 8> counts{};
    for (const Record &r : records) {
        for (int d = 0; d < digits; ++d)
            ++counts[size_t(d)][digit(r, d)];
    }
    spare.resize(n);
    Record *from = records.data();
    Record *to = spare.data();
    for (int d = 0; d < digits; ++d) {
        std::array<size_t, 256> &at = counts[size_t(d)];
        if (at[digit(from[0], d)] == n)
            continue;
        size_t next = 0;
        for (size_t &c : at) {
            const size_t count = c;
            c = next;
            next += count;
        }
        for (size_t i = 0; i < n; ++i)
            to[at[digit(from[i], d)]++] = from[i];
        std::swap(from, to);
    }
    if (from != records.data())
        records.swap(spare);
}

// The keys of a half of the entries: the least and the greatest, and the greatest step
// that divides the distance between any two. Dates and whole numbers lie on such steps
// (a minute, a day, one), so that their ranks on it, with the entry beside them, fit in
// eight bytes. The step's odd part is kept as its inverse: the test that a key lies on
// the step and the division by it are then a multiplication.
class KeySpacing {
public:
    void add(std::uint64_t key) {
        if (m_count++ == 0) {
            m_first = m_least = m_most = key;
            return;
        }
        m_least = std::min(m_least, key);
        m_most = std::max(m_most, key);
        const std::uint64_t distance = key > m_first ? key - m_first : m_first - key;
        if (!divides(distance))
            setStep(std::gcd(m_step, distance));
    }
    void join(const KeySpacing &other) {
        if (other.m_count == 0)
            return;
        if (m_count == 0) {
            *this = other;
            return;
        }
        const std::uint64_t apart =
            other.m_first > m_first ? other.m_first - m_first : m_first - other.m_first;
        const std::uint64_t step = std::gcd(std::gcd(m_step, other.m_step), apart);
        m_count += other.m_count;
        m_least = std::min(m_least, other.m_least);
        m_most = std::max(m_most, other.m_most);
        if (step != 0)
            setStep(step);
    }
    // The number of steps from the least key to `key`, one of the keys added.
    std::uint64_t rank(std::uint64_t key) const {
        return m_step == 0 ? 0 : ((key - m_least) >> m_shift) * m_inverse;
    }
    std::uint64_t greatestRank() const { return m_count == 0 ? 0 : rank(m_most); }

private:
    bool divides(std::uint64_t distance) const {
        if (m_step == 0)
            return distance == 0;
        if (distance & ((std::uint64_t(1) << m_shift) - 1))
            return false;
        return (distance >> m_shift) * m_inverse <= m_limit;
    }
    void setStep(std::uint64_t step) {
        m_step = step;
        m_shift = std::countr_zero(step);
        const std::uint64_t odd = step >> m_shift;
        // Newton's steps double the bits of the inverse: 3 (an odd number is its own
        // inverse modulo 8), then 6, 12, 24, 48, 96.
        m_inverse = odd;
        for (int i = 0; i < 5; ++i)
            m_inverse *= 2 - odd * m_inverse;
        m_limit = ~std::uint64_t(0) / odd;
    }

    qsizetype m_count = 0;
    std::uint64_t m_first = 0;
    std::uint64_t m_least = 0;
    std::uint64_t m_most = 0;
    std::uint64_t m_step = 0;
    int m_shift = 0;
    std::uint64_t m_inverse = 1;
    std::uint64_t m_limit = 0;
};

// Notes, as a merge on two threads puts the sorted keys in place (see
// mergeOnTwoThreads), which entries equal the one before: the front half of the order
// comes from its front, the rest from its end. Each side writes the words of its own
// positions; those of the word both share wait for the end.
template <typename Key> class RunNotes {
public:
    explicit RunNotes(qsizetype count)
        : m_runs(count), m_front(count / 2), m_sharedWord(size_t(m_front / 64)) {}
    void front(qsizetype at, Key key) {
        if (at > 0 && key == m_frontLast)
            m_runs.set(size_t(at));
        m_frontLast = key;
    }
    void back(qsizetype at, Key key) {
        if (m_backStarted && key == m_backLast) {
            const size_t i = size_t(at + 1);
            if (i / 64 == m_sharedWord)
                m_sharedBits |= std::uint64_t(1) << (i % 64);
            else
                m_runs.set(i);
        }
        m_backLast = key;
        m_backStarted = true;
    }
    // Once both sides are done.
    EqualRuns runs() {
        if (m_backStarted) {
            m_runs.setWord(m_sharedWord, m_sharedBits);
            if (m_front > 0 && m_frontLast == m_backLast)
                m_runs.set(size_t(m_front));
        }
        return std::move(m_runs);
    }

private:
    EqualRuns m_runs;
    qsizetype m_front;
    size_t m_sharedWord;
    std::uint64_t m_sharedBits = 0;
    Key m_frontLast{};
    Key m_backLast{};
    bool m_backStarted = false;
};

// Merges the sorted halves `a` and `b` into `order` on two threads, each element
// giving its entry by `rowOf` and its value by `keyOf`; with `same`, notes there which
// entries equal the one before.
template <typename T, typename Less, typename RowOf, typename KeyOf>
void mergeInto(EntryOrder &order, const BigVector<T> &a, const BigVector<T> &b, bool parallel,
               Less less, RowOf rowOf, KeyOf keyOf, EqualRuns *same) {
    const qsizetype count = qsizetype(a.size() + b.size());
    freshZeros(order, size_t(count));
    std::optional<RunNotes<std::uint64_t>> notes;
    if (same)
        notes.emplace(count);
    const auto emitFront = [&](qsizetype at, const T &r) {
        order[size_t(at)] = rowOf(r);
        if (notes)
            notes->front(at, keyOf(r));
    };
    const auto emitBack = [&](qsizetype at, const T &r) {
        order[size_t(at)] = rowOf(r);
        if (notes)
            notes->back(at, keyOf(r));
    };
    mergeOnTwoThreads(a.data(), qsizetype(a.size()), b.data(), qsizetype(b.size()), parallel, less,
                      emitFront, emitBack);
    if (notes)
        *same = notes->runs();
}

// Number and Date columns: texts that read as no value come first, then by value;
// equal values keep their order. Descending turns the keys around, not the entries,
// so that equal values still keep their order.
EntryOrder byValue(const Table &table, int column, bool descending, ColumnType type,
                   const WorkStop &stop, EqualRuns *same) {
    const qsizetype count = table.entryCount();
    const bool parallel = count >= twoThreadMinimum;
    const qsizetype mid = parallel ? count / 2 : count;
    const QLocale locale;
    // No value orders before every value, and after every one turned around.
    const std::uint64_t noValue = descending ? ~std::uint64_t(0) : 0;
    struct Half {
        qsizetype begin = 0;
        qsizetype end = 0;
        BigVector<std::uint64_t> keys; // at their entries' places
        KeySpacing spacing;            // of the values' keys
    };
    ThreadShare<Half> shares[2];
    Half &first = shares[0].value;
    Half &second = shares[1].value;
    first.end = second.begin = mid;
    second.end = count;
    const qsizetype reach = table.fieldReach(column);
    const auto keyHalf = [&](Half &half) {
        // Each key goes to its entry's place, whatever order the lines are read in,
        // so that equal values keep their entries' order through the radix sort.
        half.keys.resize(size_t(half.end - half.begin));
        // After a sort the keys are written out of order too: ask for their places.
        const auto ahead = [&](qsizetype row) {
            bytescan::prefetchForWrite(&half.keys[size_t(row - half.begin)]);
        };
        const auto put = [&](qsizetype row, std::optional<double> value) {
            stop.checkEvery(row);
            const std::uint64_t bits = orderedBits(value);
            const std::uint64_t key = descending ? ~bits : bits;
            half.keys[size_t(row - half.begin)] = key;
            if (value)
                half.spacing.add(key);
        };
        if (type == ColumnType::Number) {
            const sortkeys::NumberReader numbers(locale);
            table.visitLinesByPlace(
                half.begin, half.end,
                [&](qsizetype row, QByteArrayView line) {
                    put(row, numbers.value(fieldOfLine(line, column)));
                },
                ahead, reach);
        } else {
            // Texts in the locale's numeric formats read straight from their bytes.
            // The general way tries the locale's formats one by one, some tens of
            // microseconds; the texts it reads repeat, so each is read once.
            constexpr qsizetype rememberedMaximum = qsizetype(1) << 18;
            sortkeys::DateReader dates(locale);
            QHash<QByteArrayView, std::optional<double>> read;
            table.visitLinesByPlace(
                half.begin, half.end,
                [&](qsizetype row, QByteArrayView line) {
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
                },
                ahead, reach);
        }
    };
    runOnTwoThreads(
        parallel, [&] { keyHalf(second); }, [&] { keyHalf(first); });
    stop.check();

    // Made once the keys are sorted.
    EntryOrder order;

    KeySpacing spacing = first.spacing;
    spacing.join(second.spacing);
    const int rowBits = std::max(1, int(std::bit_width(std::uint64_t(count))));
    // The values' ranks and one more for no value, beside the entry.
    if (spacing.greatestRank() < (std::uint64_t(1) << (64 - rowBits)) - 1) {
        // Each key becomes its rank above its entry, in place: eight bytes an entry,
        // sorted by the rank's bits alone.
        const std::uint64_t firstRank = descending ? 0 : 1;
        const std::uint64_t noRank = descending ? spacing.greatestRank() + 1 : 0;
        const auto sortHalf = [&](Half &half) {
            for (size_t i = 0; i < half.keys.size(); ++i) {
                const std::uint64_t key = half.keys[i];
                const std::uint64_t rank = key == noValue ? noRank : firstRank + spacing.rank(key);
                half.keys[i] = (rank << rowBits) | std::uint64_t(half.begin + qsizetype(i));
            }
            BigVector<std::uint64_t> spare;
            radixSort(half.keys, spare, std::identity(), rowBits);
        };
        runOnTwoThreads(
            parallel, [&] { sortHalf(second); }, [&] { sortHalf(first); });
        stop.check();
        const std::uint64_t rowMask = (std::uint64_t(1) << rowBits) - 1;
        mergeInto(
            order, first.keys, second.keys, parallel, std::less<std::uint64_t>(),
            [&](std::uint64_t r) { return qsizetype(r & rowMask); },
            [&](std::uint64_t r) { return r >> rowBits; }, same);
        return order;
    }

    // Values of no common step (decimals, say): the whole key beside its entry.
    BigVector<ValueRecord> records[2];
    const auto sortHalf = [&](Half &half, BigVector<ValueRecord> &into) {
        into.resize(half.keys.size());
        for (size_t i = 0; i < half.keys.size(); ++i) {
            const std::uint64_t key = half.keys[i];
            into[i] = {std::uint32_t(key), std::uint32_t(key >> 32),
                       std::uint32_t(half.begin + qsizetype(i))};
        }
        freeNow(half.keys);
        BigVector<ValueRecord> spare;
        radixSort(
            into, spare, [](const ValueRecord &r) { return r.key(); }, 0);
    };
    runOnTwoThreads(
        parallel, [&] { sortHalf(second, records[1]); }, [&] { sortHalf(first, records[0]); });
    stop.check();
    mergeInto(
        order, records[0], records[1], parallel, std::less<ValueRecord>(),
        [](const ValueRecord &r) { return qsizetype(r.row); },
        [](const ValueRecord &r) { return r.key(); }, same);
    return order;
}

} // namespace

EntryOrder sortPermutation(const Table &table, int column, bool descending, const WorkStop &stop,
                           EqualRuns *same) {
    if (column < 0 || column >= table.columnCount()) {
        if (same)
            *same = EqualRuns::allAlike(table.entryCount());
        return identity(table.entryCount());
    }
    const ColumnType type = table.columnType(column);
    EntryOrder order = type == ColumnType::Text
                           ? textSortPermutation(table, column, descending, stop, same)
                           : byValue(table, column, descending, type, stop, same);
    // Before the new order is put in beside the old.
    returnFreedMemory();
    return order;
}

namespace {

// An order that moves nothing (the table was in it already) is no step.
bool movesEntries(const EntryOrder &order) {
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] != qsizetype(i))
            return true;
    }
    return false;
}

} // namespace

namespace {

// The outcome of the order `sorted` makes, with its runs, made ready to put in.
template <typename Sorted>
SortOutcome preparedOutcome(const Table &table, const WorkStop &stop,
                            const std::optional<std::vector<qsizetype>> &kept,
                            const Sorted &sorted) {
    SortOutcome out;
    const KeepingBlocks keeping;
    try {
        EntryOrder order = sorted(out.same);
        if (qsizetype(order.size()) != table.entryCount())
            return {};
        stop.check();
        if (movesEntries(order))
            out.change = TableModel::prepareOrder(table, std::move(order), stop, kept);
        out.finished = true;
    } catch (const std::exception &) {
        out = {};
    }
    return out;
}

} // namespace

SortKey sortKeyOf(const Table &table, int column) {
    return {column, table.columnType(column), QLocale().collation().name()};
}

SortOutcome sortOutcome(const Table &table, int column, bool descending, const WorkStop &stop,
                        const std::optional<std::vector<qsizetype>> &kept) {
    return preparedOutcome(table, stop, kept, [&](EqualRuns &same) {
        return sortPermutation(table, column, descending, stop, &same);
    });
}

SortOutcome reversedOutcome(const Table &table, const EqualRuns &same, const WorkStop &stop,
                            const std::optional<std::vector<qsizetype>> &kept) {
    if (same.size() != table.entryCount())
        return {};
    return preparedOutcome(table, stop, kept, [&](EqualRuns &reversed) {
        EntryOrder order;
        freshZeros(order, size_t(same.size()));
        reversed = turnedRuns(same, same.size(),
                              [&](qsizetype at, qsizetype k) { order[size_t(at)] = k; });
        return order;
    });
}

} // namespace velmora
