#pragma once

// The keys a text sort orders by: a text's first sixteen collation units, or the first
// bytes of the collator's own key, packed so that their bytes sort as the texts do
// (their records are in textrecords.h), and the merge of two sorted halves of them.
// Shared by the sort's files; not for use elsewhere.

#include "collationweights.h"
#include "textrecords.h"

#include "support/fieldbytes.h"
#include "support/twothreads.h"
#include "support/workstop.h"

#include "table/table.h"
#include "table/textencoding.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace velmora::textsortparts {

// What the merge of the sorted keys notes about each position. Kept as a type of its
// own, not as bytes: a store of a byte may change anything, so the merge would read
// all it holds in memory again after each one.
enum Mark : std::uint8_t {
    NoMark = 0,
    NewRun = 1, // its primary key differs from the one before
    Same = 2,   // its text equals the one before (as far as the keys tell)
};

inline Mark &operator|=(Mark &mark, Mark more) {
    return mark = Mark(unsigned(mark) | unsigned(more));
}

inline std::uint64_t packBigEndian(const std::uint8_t *bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

// The marks of the positions, written once each.
using RunMarks = BigBuffer<Mark>;

// Merges two sorted halves of records: in `items` the numbers the records carry, in
// `same` whether each equals the one before (as far as the records tell: flagged ones
// are resolved later), in `marks` where runs of equal weights start.
// The halves are used up: their memory goes back as the merge reads them, so that the
// records and the result are not held at once in full.
inline void mergeRecords(BigVector<EntryRecord> &a, BigVector<EntryRecord> &b,
                         const RecordShape &shape, bool parallel, EntryOrder &items,
                         std::vector<std::uint8_t> &same, RunMarks &marks) {
    const qsizetype total = qsizetype(a.size() + b.size());
    BigBuffer<std::uint32_t> rows(static_cast<size_t>(total));
    marks = RunMarks(static_cast<size_t>(total));
    // How a record relates to the one before it.
    const auto relation = [&](const EntryRecord &before, const EntryRecord &r) {
        return shape.sameWeights(before, r) ? Same : NewRun;
    };
    // Each side gives back what it has read of the halves but the last record it took
    // from each: the other side may still compare with that one, where the two meet.
    constexpr qsizetype releaseEvery = releaseStepBytes / qsizetype(sizeof(EntryRecord));
    const EntryRecord *const aEnd = a.data() + a.size();
    const EntryRecord *const bEnd = b.data() + b.size();
    const auto inA = [&](const EntryRecord &r) { return &r >= a.data() && &r < aEnd; };
    struct Side {
        const EntryRecord *last = nullptr; // the record it took last
        const EntryRecord *lastOfA = nullptr;
        const EntryRecord *lastOfB = nullptr;
        qsizetype sinceRelease = 0;
    };
    ThreadShare<Side> sides[2];
    Side &front = sides[0].value;
    Side &back = sides[1].value;
    const auto took = [&](Side &side, const EntryRecord &r) {
        side.last = &r;
        (inA(r) ? side.lastOfA : side.lastOfB) = &r;
        if (++side.sinceRelease < releaseEvery)
            return false;
        side.sinceRelease = 0;
        return true;
    };
    mergeOnTwoThreads(
        a.data(), qsizetype(a.size()), b.data(), qsizetype(b.size()), parallel,
        std::less<EntryRecord>(),
        [&](qsizetype at, const EntryRecord &r) {
            rows[size_t(at)] = shape.rowOf(r);
            marks[size_t(at)] = front.last ? relation(*front.last, r) : NewRun;
            if (took(front, r)) {
                if (front.lastOfA)
                    releasePages(a.data(), front.lastOfA);
                if (front.lastOfB)
                    releasePages(b.data(), front.lastOfB);
            }
        },
        [&](qsizetype at, const EntryRecord &r) {
            rows[size_t(at)] = shape.rowOf(r);
            marks[size_t(at)] = NoMark;
            if (back.last)
                marks[size_t(at + 1)] |= relation(r, *back.last);
            if (took(back, r)) {
                if (back.lastOfA)
                    releasePages(back.lastOfA + 1, aEnd);
                if (back.lastOfB)
                    releasePages(back.lastOfB + 1, bEnd);
            }
        });
    if (back.last) {
        const qsizetype at = total / 2;
        marks[size_t(at)] |= front.last ? relation(*front.last, *back.last) : NewRun;
    }
    freeNow(a);
    freeNow(b);
    freshZeros(items, size_t(total));
    freshZeros(same, size_t(total));
    const qsizetype mid = total / 2;
    const auto spread = [&](qsizetype begin, qsizetype end) {
        for (qsizetype k = begin; k < end; ++k) {
            items[size_t(k)] = rows[size_t(k)];
            same[size_t(k)] = (marks[size_t(k)] & Same) != 0;
        }
    };
    runOnTwoThreads(
        parallel, [&] { spread(mid, total); }, [&] { spread(0, mid); });
}

// Calls `resolve(i, j)` for each run [i, j) of [begin, end) that has more than one
// record and a flagged one among them, `items` holding the entries in their merged
// order, texts.bytes(rowOf(items[k])) their texts. The flags are looked up here, for
// the few runs of more than one: for every record in the merge they were a wait on
// memory each. A small run is resolved some runs after it is found: its texts lie
// anywhere, and are asked for meanwhile, first where they are, then what they hold.
template <typename Texts, typename RowOf, typename Resolve>
void forEachFlaggedRun(const RunMarks &marks, qsizetype begin, qsizetype end,
                       const RecordShape &shape, const EntryOrder &items, const Texts &texts,
                       const RowOf &rowOf, const Resolve &resolve) {
    constexpr size_t ahead = 16;          // runs between asking for the places and the bytes
    constexpr size_t waiting = 2 * ahead; // runs found and not yet resolved, at most
    constexpr qsizetype smallRun = 64;    // a larger one asks for its texts itself
    std::array<std::pair<qsizetype, qsizetype>, waiting> found;
    size_t taken = 0;
    size_t resolved = 0;
    const auto ask = [&](size_t run, const auto &askOne) {
        const auto [i, j] = found[run % waiting];
        if (j - i > smallRun)
            return;
        for (qsizetype k = i; k < j; ++k)
            askOne(rowOf(items[size_t(k)]));
    };
    const auto askPlaces = [&](qsizetype row) { texts.prefetchPlace(row); };
    const auto askBytes = [&](qsizetype row) { texts.prefetch(row); };
    const auto resolveOldest = [&] {
        const auto [i, j] = found[resolved++ % waiting];
        resolve(i, j);
    };
    const auto take = [&](qsizetype i, qsizetype j) {
        if (taken - resolved == waiting)
            resolveOldest();
        found[taken % waiting] = {i, j};
        ask(taken, askPlaces);
        if (taken >= ahead)
            ask(taken - ahead, askBytes);
        ++taken;
    };
    for (qsizetype i = begin; i < end;) {
        qsizetype j = i + 1;
        while (j < end && !(marks[size_t(j)] & NewRun))
            ++j;
        if (j - i > 1) {
            for (qsizetype k = i; k < j; ++k) {
                if (shape.flagged(std::uint32_t(items[size_t(k)]))) {
                    take(i, j);
                    break;
                }
            }
        }
        i = j;
    }
    // The last runs found have not had their bytes asked for.
    for (size_t run = taken > ahead ? taken - ahead : 0; run < taken; ++run)
        ask(run, askBytes);
    while (resolved < taken)
        resolveOldest();
}

// Calls resolve(begin, end) for pieces of the runs, each starting at a run's start, on
// two threads that take the pieces in turn: runs differ in cost, and halves fixed in
// advance could leave one thread idle. `makeResolve()` gives each thread its resolve.
template <typename MakeResolve>
void resolveFlaggedRuns(const RunMarks &marks, bool parallel, const MakeResolve &makeResolve) {
    constexpr qsizetype pieces = 64;
    const qsizetype total = qsizetype(marks.size());
    std::vector<qsizetype> starts{0};
    for (qsizetype p = 1; parallel && p < pieces; ++p) {
        qsizetype at = std::max(total * p / pieces, starts.back() + 1);
        while (at < total && !(marks[size_t(at)] & NewRun))
            ++at;
        if (at < total)
            starts.push_back(at);
    }
    starts.push_back(total);
    std::atomic<size_t> next{0};
    const auto work = [&] {
        auto resolve = makeResolve();
        for (size_t piece = next++; piece + 1 < starts.size(); piece = next++)
            resolve(starts[piece], starts[piece + 1]);
    };
    runOnTwoThreads(parallel, work, work);
}

// The record of a collation key: its first bytes, as many as the shape's units (zeros
// after its end, which sort first as the key's final zero does), flagged where the key
// goes on.
inline EntryRecord keyPrefixRecord(const std::uint8_t *key, qsizetype length, std::uint32_t index,
                                   RecordShape &shape) {
    std::uint8_t head[16] = {};
    std::memcpy(head, key, size_t(std::min<qsizetype>(length, shape.units())));
    if (length > shape.units())
        shape.flag(index);
    return shape.record(packBigEndian(head), packBigEndian(head + 8), index);
}

// An entry with a character the weights do not know within its first sixteen units:
// only the units before it are known, and the collator places it.
struct PendingEntry {
    std::uint64_t high;
    std::uint64_t low;
    qsizetype row;
    int known;
};

struct TextKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint32_t accents = 0;
    bool flagged = false;
    bool longer = false; // the text has units beyond the key's
    int pendingAt = -1;  // units known before an unknown character within the key
};

// The primary weights of a text's units from `first` on, for `Windows` windows of
// sixteen units, as the words of their keys (the high and low of each), where the
// text goes on beyond them and a quicker reading than readWindowKeys' knows every
// character on the way: each window then leaves the order open, so its key is these
// weights alone. A text of so many bytes goes on beyond them unless many of its
// characters take two or three. False where the quicker reading cannot tell.
template <int Windows>
Q_ALWAYS_INLINE bool longTextWords(QByteArrayView bytes, const CollationWeights &weights, int first,
                                   std::array<std::uint64_t, 2 * Windows> &words) {
    constexpr int end = Windows * keyUnits; // past the units the windows hold
    if (bytes.size() < first + end + end / 2)
        return false;
    std::array<std::uint8_t, end + 64> primaries;
    if (!WeightedChars(bytes, weights).primariesOfLong(first, end, primaries.data()))
        return false;
    for (size_t w = 0; w < words.size(); ++w)
        words[w] = packBigEndian(primaries.data() + 8 * w);
    return true;
}

// The keys of a text over its units from `first` on, for each of `Windows` windows of
// sixteen units in a row: the primary weights of its units, and the text's accents,
// counted from its start, where these fit and settle the order (the text ends within
// the window, has at most two accents, all known). The windows count the same units,
// and one is settled no later than the next. The weights go straight into the words
// of the keys: stored as bytes and then read as words, they would wait on the stores.
// Where `read` is given, it gets how many of the bytes the keys depend on: those from
// the start up to where the reading stopped. Every character on the way is read (see
// windowKeys for the quicker way).
template <int Windows>
std::array<TextKey, Windows> readWindowKeys(QByteArrayView bytes, const CollationWeights &weights,
                                            int first, qsizetype *read = nullptr) {
    constexpr int end = Windows * keyUnits; // past the units the windows hold
    const auto firstOf = [first](int i) { return first + i * keyUnits; };
    const auto lastOf = [&](int i) { return firstOf(i + 1); }; // past window i's units
    std::array<TextKey, Windows> keys{};
    std::array<std::array<int, 2>, Windows> accentAt{};
    std::array<std::array<std::uint8_t, 2>, Windows> accent{};
    std::array<int, Windows> accents{};
    std::array<std::uint64_t, 2 * Windows + 1> words{}; // the last one takes no weights
    // The weight of unit `at` of the windows, from the first.
    const auto shiftOf = [](int at) { return 56 - 8 * (at % 8); };
    const auto put = [&](int at, std::uint8_t weight) {
        words[size_t(at / 8)] |= std::uint64_t(weight) << shiftOf(at);
    };
    // The `count` weights at the top of `plain` at units [at, at + count), those before
    // the windows left out; the count ends within them.
    const auto putPlain = [&](int at, int count, std::uint64_t plain) {
        if (at < 0) {
            if (at + count <= 0)
                return;
            plain <<= 8 * -at;
            at = 0;
        }
        const int shift = 8 * (at % 8);
        words[size_t(at / 8)] |= plain >> shift;
        if (shift > 0)
            words[size_t(at / 8 + 1)] |= plain << (64 - shift);
    };
    int units = 0;
    int lastStart = 0; // where the units of the last character start
    int settled = 0;   // windows before this one have their keys
    WeightedChars chars(bytes, weights);
    while (!chars.atEnd()) {
        // Plain letters while no window can settle: one unit each, no accent.
        std::uint64_t plain = 0;
        const int taken = chars.takePlain(lastOf(settled) - units, plain);
        if (taken > 0) {
            putPlain(units - first, taken, plain);
            units += taken;
            lastStart = units - 1;
            if (taken == 8)
                continue;
            if (chars.atEnd())
                break;
        }
        const CharWeights &w = chars.next();
        if (w.count == 0) {
            // An unknown character may combine with the one before it (o and a
            // combining diaeresis are a letter of their own in Swedish): only the
            // units before that one are sure.
            for (int i = settled; i < Windows; ++i) {
                if (lastStart < lastOf(i)) {
                    keys[size_t(i)].pendingAt = lastStart;
                    for (int at = i * keyUnits + std::max(lastStart - firstOf(i), 0);
                         at < (i + 1) * keyUnits; ++at)
                        words[size_t(at / 8)] &= ~(std::uint64_t(0xFF) << shiftOf(at));
                } else {
                    keys[size_t(i)].flagged = true;
                    keys[size_t(i)].longer = true;
                }
            }
            settled = Windows;
            break;
        }
        // A known character after those in a window settles its key.
        while (settled < Windows && (lastStart >= lastOf(settled) || units > lastOf(settled))) {
            keys[size_t(settled)].flagged = true;
            keys[size_t(settled++)].longer = true;
        }
        if (settled == Windows)
            break;
        lastStart = units;
        if (w.count == 1 && w.units[0].secondary == 1) {
            // The common case: one plain letter.
            if (units >= first && units < first + end)
                put(units - first, w.units[0].primary);
            ++units;
            continue;
        }
        for (int u = 0; u < w.count; ++u) {
            const CollationUnit unit = w.units[size_t(u)];
            if (units >= first && units < first + end)
                put(units - first, unit.primary);
            for (int i = settled; i < Windows && unit.secondary != 1; ++i) {
                if (unit.secondary == 0 || accents[size_t(i)] == 2 || units >= lastOf(i)) {
                    keys[size_t(i)].flagged = true;
                } else {
                    accentAt[size_t(i)][size_t(accents[size_t(i)])] = units;
                    accent[size_t(i)][size_t(accents[size_t(i)]++)] = unit.secondary;
                }
            }
            ++units;
        }
    }
    // A window settled before the text's units stopped counting is flagged and holds
    // no accents, so the count of units past it does not matter.
    for (int i = 0; i < Windows; ++i) {
        TextKey &key = keys[size_t(i)];
        if (units > lastOf(i)) {
            key.flagged = true;
            key.longer = true;
        }
        // Each accent as (255 - its distance from where accents count, its weight), the
        // one that counts first in the upper half. A key that leaves the order open
        // needs none.
        const int n = accents[size_t(i)];
        for (int k = 0; k < n && !key.flagged; ++k) {
            const bool fromEnd = weights.accentsFromEnd();
            const int at = fromEnd ? n - 1 - k : k;
            const int place = accentAt[size_t(i)][size_t(at)];
            const int distance = fromEnd ? units - 1 - place : place;
            const std::uint32_t entry =
                ((0xFFu - std::uint32_t(distance)) << 8) | accent[size_t(i)][size_t(at)];
            key.accents |= k == 0 ? entry << 16 : entry;
        }
        key.high = words[size_t(2 * i)];
        key.low = words[size_t(2 * i + 1)];
    }
    if (read)
        *read = chars.position() - reinterpret_cast<const unsigned char *>(bytes.data());
    return keys;
}

// The keys readWindowKeys gives, where it can from the quicker reading of a text that
// goes on beyond the windows.
template <int Windows>
std::array<TextKey, Windows> windowKeys(QByteArrayView bytes, const CollationWeights &weights,
                                        int first) {
    std::array<std::uint64_t, 2 * Windows> words;
    if (!longTextWords<Windows>(bytes, weights, first, words))
        return readWindowKeys<Windows>(bytes, weights, first);
    std::array<TextKey, Windows> keys{};
    for (int i = 0; i < Windows; ++i)
        keys[size_t(i)] = {words[size_t(2 * i)], words[size_t(2 * i + 1)], 0, true, true, -1};
    return keys;
}

inline TextKey makeKey(QByteArrayView bytes, const CollationWeights &weights, int first = 0) {
    return windowKeys<1>(bytes, weights, first)[0];
}

// The first keys of texts that share long starts (a template, a heading): the key of a
// text longer than `startBytes` whose reading stopped within them is the key of every
// text that starts with those bytes. Kept by those bytes in a few slots; where the
// starts of a column do not repeat, it soon stops looking. One for each thread.
class StartKeys {
public:
    static constexpr qsizetype startBytes = 32;

    TextKey keyOf(QByteArrayView bytes, const CollationWeights &weights) {
        if (bytes.size() <= startBytes || m_off)
            return makeKey(bytes, weights);
        Start start;
        std::memcpy(start.data(), bytes.data(), size_t(startBytes));
        Slot &slot = m_slots[size_t(bytescan::hashWords(start) >> 56)];
        if (slot.used && slot.start == start) {
            ++m_found;
            return slot.key;
        }
        if (++m_missed == 4096 && m_found < m_missed)
            m_off = true; // fewer than half of them found
        qsizetype read = 0;
        const TextKey key = readWindowKeys<1>(bytes, weights, 0, &read)[0];
        if (read < startBytes)
            slot = {start, key, true};
        return key;
    }

private:
    using Start = std::array<std::uint64_t, startBytes / 8>;
    struct Slot {
        Start start{};
        TextKey key;
        bool used = false;
    };
    std::array<Slot, 256> m_slots{};
    int m_found = 0;
    int m_missed = 0;
    bool m_off = false;
};

// Compares the first `units` primary weights of two keys.
inline int comparePrefix(std::uint64_t aHigh, std::uint64_t aLow, std::uint64_t bHigh,
                         std::uint64_t bLow, int units) {
    const auto mask = [](int n) { return n <= 0 ? 0 : n >= 8 ? ~0ULL : ~0ULL << (8 * (8 - n)); };
    const std::uint64_t highMask = mask(units);
    const std::uint64_t lowMask = mask(units - 8);
    if ((aHigh & highMask) != (bHigh & highMask))
        return (aHigh & highMask) < (bHigh & highMask) ? -1 : 1;
    if ((aLow & lowMask) != (bLow & lowMask))
        return (aLow & lowMask) < (bLow & lowMask) ? -1 : 1;
    return 0;
}

inline int compareBytes(const std::uint8_t *a, qsizetype na, const std::uint8_t *b, qsizetype nb) {
    const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The texts a sort orders: the fields of one column...
class ColumnTexts {
public:
    ColumnTexts(const Table &table, int column)
        : m_table(table), m_column(column), m_reach(table.fieldReach(column)) {}
    qsizetype size() const { return m_table.entryCount(); }
    QByteArrayView bytes(qsizetype i) const { return fieldOfLine(m_table.rawLine(i), m_column); }
    // Asks for an entry's bytes ahead of their use, and before that for where they
    // lie: visiting entries out of their order otherwise waits on memory at every one.
    void prefetch(qsizetype i) const { m_table.prefetchLine(i, m_reach); }
    void prefetchPlace(qsizetype i) const { m_table.prefetchPlace(i); }
    // Calls visit(i, bytes(i)) for each i of [begin, end): after a sort, in the order
    // the texts lie in memory, with ahead(i) some entries before (see
    // Table::visitLinesByPlace).
    template <typename Visit, typename Ahead = void (*)(qsizetype)>
    void visitByPlace(
        qsizetype begin, qsizetype end, const Visit &visit,
        const Ahead &ahead = [](qsizetype) {}) const {
        m_table.visitLinesByPlace(
            begin, end,
            [&](qsizetype row, QByteArrayView line) { visit(row, fieldOfLine(line, m_column)); },
            ahead, m_reach);
    }

private:
    const Table &m_table;
    const int m_column;
    const qsizetype m_reach; // see Table::fieldReach
};

// ... or a list of texts.
class TextList {
public:
    explicit TextList(const std::vector<QByteArrayView> &texts) : m_texts(texts) {}
    qsizetype size() const { return qsizetype(m_texts.size()); }
    QByteArrayView bytes(qsizetype i) const { return m_texts[size_t(i)]; }
    void prefetch(qsizetype) const {}
    void prefetchPlace(qsizetype) const {}
    template <typename Visit, typename Ahead = void (*)(qsizetype)>
    void visitByPlace(
        qsizetype begin, qsizetype end, const Visit &visit,
        const Ahead & = [](qsizetype) {}) const {
        for (qsizetype i = begin; i < end; ++i)
            visit(i, bytes(i));
    }

private:
    const std::vector<QByteArrayView> &m_texts;
};

} // namespace velmora::textsortparts
