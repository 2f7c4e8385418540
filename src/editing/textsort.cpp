#include "textsort.h"

#include "collationweights.h"
#include "fieldbytes.h"
#include "twothreads.h"

#include "table/textencoding.h"

#include <QCollator>
#include <QHashFunctions>
#include <QLocale>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>

namespace velmora {

namespace {

// Arrays of an entry or more per entry, with huge pages.
template <typename T> using BigVector = std::vector<T, LargeBlockAllocator<T>>;

// Makes `v` hold `n` zeros in a block of its own, given huge pages before it is first
// touched.
template <typename T> void freshZeros(std::vector<T> &v, size_t n) {
    v = std::vector<T>();
    v.reserve(n);
    adviseHugePages(v.data(), qsizetype(n * sizeof(T)));
    v.resize(n);
}

// Primary weights a key holds: most texts differ within their first sixteen letters.
constexpr int keyUnits = 16;
constexpr std::uint32_t flaggedBit = 0x80000000u;
// Entries beyond this (there is no room for their number in a key) go the slow way.
constexpr qsizetype maxKeyedRow = 0x7FFFFFFF;

// What the merge of the sorted keys notes about each position.
enum Mark : std::uint8_t {
    NewRun = 1,  // its primary key differs from the one before
    Flagged = 2, // its key does not settle its order among equal primary keys
};

// The key of one entry. Ordered by (high, low): the primary weights of the first
// sixteen units, zero after the text's end; then `accents`: up to two units with an
// accent, as (255 - position, secondary weight), the first in the upper half, where
// positions count from where the collator starts comparing accents (the text's start,
// or its end in Canadian French). An accent nearer that start sorts later, as a text
// with the plain letter there is less.
struct TextRecord {
    std::uint64_t high;
    std::uint64_t low;
    std::uint32_t accents;
    std::uint32_t rowAndFlag; // the flag marks keys that do not settle the order
};
static_assert(sizeof(TextRecord) == 24);

inline bool operator<(const TextRecord &a, const TextRecord &b) {
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    if (a.accents != b.accents)
        return a.accents < b.accents;
    return a.rowAndFlag < b.rowAndFlag;
}

// Byte `d` of a record's key, from the first: 0 to 7 in `high`, 8 to 15 in `low`,
// 16 to 19 in `accents`.
inline unsigned keyByte(const TextRecord &r, int d) {
    if (d < 8)
        return unsigned(r.high >> (56 - 8 * d)) & 0xFF;
    if (d < 16)
        return unsigned(r.low >> (120 - 8 * d)) & 0xFF;
    return unsigned(r.accents >> (152 - 8 * d)) & 0xFF;
}

// Sorts records whose keys agree on their first `d` bytes: in place, bucket by bucket
// on the next byte (a radix sort from the first byte), the small buckets by comparison.
void radixSort(TextRecord *records, size_t n, int d = 0) {
    constexpr size_t small = 64;
    constexpr int keyBytes = 20;
    while (n > small && d < keyBytes) {
        std::array<size_t, 256> counts{};
        for (size_t i = 0; i < n; ++i)
            ++counts[keyByte(records[i], d)];
        if (counts[keyByte(records[0], d)] == n) {
            ++d; // all share this byte
            continue;
        }
        std::array<size_t, 256> next;
        std::array<size_t, 257> start;
        start[0] = 0;
        for (size_t b = 0; b < 256; ++b)
            start[b + 1] = start[b] + counts[b];
        std::copy(start.begin(), start.end() - 1, next.begin());
        // Every record swaps into the bucket of its byte, once.
        for (size_t b = 0; b < 256; ++b) {
            while (next[b] < start[b + 1]) {
                const unsigned byte = keyByte(records[next[b]], d);
                if (byte == b)
                    ++next[b];
                else
                    std::swap(records[next[b]], records[next[byte]++]);
            }
        }
        for (size_t b = 0; b < 256; ++b)
            radixSort(records + start[b], counts[b], d + 1);
        return;
    }
    std::sort(records, records + n);
}

// An entry with a character the weights do not know within its first sixteen units:
// only the units before it are known, and the collator places it.
struct PendingEntry {
    std::uint64_t high;
    std::uint64_t low;
    qsizetype row;
    int known;
    QString text; // where it has no key
    // The collator's key of the text (in TextSorter::m_keys, not here, where it would be
    // copied as the list grows): comparing two costs a byte comparison where the
    // collator would walk both texts again.
    const QCollatorSortKey *key = nullptr;
};

struct TextKey {
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    std::uint32_t accents = 0;
    bool flagged = false;
    bool longer = false; // the text has units beyond the key's
    int pendingAt = -1;  // units known before an unknown character within the key
};

std::uint64_t packBigEndian(const std::uint8_t *bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | bytes[i];
    return v;
}

// The key of a text over its units from `first` on: the primary weights of sixteen of
// them, and its accents, counted from its start, where these fit and settle the order
// (the text ends within the sixteen, has at most two accents, all known).
TextKey makeKey(QByteArrayView bytes, const CollationWeights &weights, int first = 0) {
    TextKey key;
    const int last = first + keyUnits;       // past the units the key holds
    std::uint8_t primary[keyUnits + 3] = {}; // room for an expansion across the end
    int units = 0;
    int lastStart = 0; // where the units of the last character start
    std::array<int, 2> accentAt{};
    std::array<std::uint8_t, 2> accent{};
    int accents = 0;
    WeightedChars chars(bytes, weights);
    while (!chars.atEnd()) {
        const CharWeights &w = chars.next();
        if (w.count == 0) {
            // An unknown character may combine with the one before it (o and a
            // combining diaeresis are a letter of their own in Swedish): only the
            // units before that one are sure.
            if (lastStart < last) {
                key.pendingAt = lastStart;
                std::fill(primary + std::max(lastStart - first, 0), primary + keyUnits, 0);
            } else {
                key.flagged = true;
                key.longer = true;
            }
            break;
        }
        if (lastStart >= last || units > last) {
            // A known character after those in the key settles them.
            key.flagged = true;
            key.longer = true;
            break;
        }
        lastStart = units;
        if (w.count == 1 && w.units[0].secondary == 1) {
            // The common case: one plain letter.
            if (units >= first && units < last)
                primary[units - first] = w.units[0].primary;
            ++units;
            continue;
        }
        for (int i = 0; i < w.count; ++i) {
            const CollationUnit u = w.units[size_t(i)];
            if (units >= first && units < last + 3)
                primary[units - first] = u.primary;
            if (u.secondary != 1) {
                if (u.secondary == 0 || accents == 2 || units >= last) {
                    key.flagged = true;
                } else {
                    accentAt[size_t(accents)] = units;
                    accent[size_t(accents++)] = u.secondary;
                }
            }
            ++units;
        }
    }
    if (units > last) {
        key.flagged = true;
        key.longer = true;
    }
    // Each accent as (255 - its distance from where accents count, its weight), the one
    // that counts first in the upper half. A key that leaves the order open needs none.
    for (int i = 0; i < accents && !key.flagged; ++i) {
        const bool fromEnd = weights.accentsFromEnd();
        const int at = fromEnd ? accents - 1 - i : i;
        const int distance = fromEnd ? units - 1 - accentAt[size_t(at)] : accentAt[size_t(at)];
        const std::uint32_t entry = ((0xFFu - std::uint32_t(distance)) << 8) | accent[size_t(at)];
        key.accents |= i == 0 ? entry << 16 : entry;
    }
    key.high = packBigEndian(primary);
    key.low = packBigEndian(primary + 8);
    return key;
}

// Compares the first `units` primary weights of two keys.
int comparePrefix(std::uint64_t aHigh, std::uint64_t aLow, std::uint64_t bHigh, std::uint64_t bLow,
                  int units) {
    const auto mask = [](int n) { return n <= 0 ? 0 : n >= 8 ? ~0ULL : ~0ULL << (8 * (8 - n)); };
    const std::uint64_t highMask = mask(units);
    const std::uint64_t lowMask = mask(units - 8);
    if ((aHigh & highMask) != (bHigh & highMask))
        return (aHigh & highMask) < (bHigh & highMask) ? -1 : 1;
    if ((aLow & lowMask) != (bLow & lowMask))
        return (aLow & lowMask) < (bLow & lowMask) ? -1 : 1;
    return 0;
}

int compareBytes(const std::uint8_t *a, qsizetype na, const std::uint8_t *b, qsizetype nb) {
    const int c = std::memcmp(a, b, size_t(std::min(na, nb)));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

// The texts a sort orders: the fields of one column...
class ColumnTexts {
public:
    ColumnTexts(const Table &table, int column) : m_table(table), m_column(column) {}
    qsizetype size() const { return m_table.entryCount(); }
    QByteArrayView bytes(qsizetype i) const { return fieldOfLine(m_table.rawLine(i), m_column); }
    // Asks for an entry's bytes ahead of their use: visiting entries out of their order
    // otherwise waits on memory at every one.
    void prefetch(qsizetype i) const {
#if defined(__GNUC__)
        __builtin_prefetch(m_table.rawLine(i).data());
#else
        Q_UNUSED(i);
#endif
    }

private:
    const Table &m_table;
    const int m_column;
};

// ... or a list of texts.
class TextList {
public:
    explicit TextList(const std::vector<QByteArrayView> &texts) : m_texts(texts) {}
    qsizetype size() const { return qsizetype(m_texts.size()); }
    QByteArrayView bytes(qsizetype i) const { return m_texts[size_t(i)]; }
    void prefetch(qsizetype) const {}

private:
    const std::vector<QByteArrayView> &m_texts;
};

// Puts the texts of one run of equal primary keys in their exact order: by the keys of
// their next sixteen units, and so on for runs that still tie; after a few rounds, or
// where a text holds an unknown character, each text gets its full weights and the
// collator decides where they stop or leave the accents open.
template <typename Texts> class RunResolver {
public:
    RunResolver(const Texts &texts, const CollationWeights &weights, const QLocale &collation)
        : m_texts(texts), m_weights(weights), m_collator(textCollator(collation)) {}

    // Orders the texts items[0, count), whose first sixteen primary weights are the
    // same, writing whether each equals the one before into `same`.
    void resolve(qsizetype *items, std::uint8_t *same, qsizetype count) {
        resolveFrom(1, items, same, count);
    }

private:
    static constexpr int keyRounds = 4;

    // Calls `use(item)` for items[0, count), asking for the bytes of those a few ahead
    // meanwhile, until `use` returns false; false then.
    template <typename Use> bool visit(const qsizetype *items, qsizetype count, Use use) {
        constexpr qsizetype ahead = 8;
        for (qsizetype k = 0; k < std::min(count, ahead); ++k)
            m_texts.prefetch(items[k]);
        for (qsizetype k = 0; k < count; ++k) {
            if (k + ahead < count)
                m_texts.prefetch(items[k + ahead]);
            if (!use(items[k]))
                return false;
        }
        return true;
    }

    struct RoundRecord {
        TextRecord key;
        bool longer; // the text goes on beyond the round's units
        bool operator<(const RoundRecord &other) const { return key < other.key; }
    };

    // Orders by the keys of units from round * 16 on. Where the keys of a run leave
    // its order open only for want of accents (no text goes on beyond them), later
    // keys would not help: its texts get their full weights at once.
    void resolveFrom(int round, qsizetype *items, std::uint8_t *same, qsizetype count) {
        if (round >= keyRounds) {
            resolveExactly(items, same, count);
            return;
        }
        std::vector<RoundRecord> &records = m_records[size_t(round)];
        records.clear();
        const bool keyed = visit(items, count, [&](qsizetype item) {
            const TextKey key = makeKey(m_texts.bytes(item), m_weights, round * keyUnits);
            records.push_back({{key.high, key.low, key.accents,
                                std::uint32_t(item) | (key.flagged ? flaggedBit : 0)},
                               key.longer});
            return key.pendingAt < 0;
        });
        if (!keyed) {
            resolveExactly(items, same, count);
            return;
        }
        std::sort(records.begin(), records.end());
        for (qsizetype k = 0; k < count; ++k) {
            const TextRecord &r = records[size_t(k)].key;
            items[k] = qsizetype(r.rowAndFlag & ~flaggedBit);
            const TextRecord *before = k > 0 ? &records[size_t(k - 1)].key : nullptr;
            same[k] = before && before->high == r.high && before->low == r.low &&
                      before->accents == r.accents;
        }
        for (qsizetype begin = 0; begin < count;) {
            const TextRecord &first = records[size_t(begin)].key;
            bool flagged = false;
            bool goesOn = false;
            qsizetype end = begin;
            for (; end < count && records[size_t(end)].key.high == first.high &&
                   records[size_t(end)].key.low == first.low;
                 ++end) {
                flagged = flagged || (records[size_t(end)].key.rowAndFlag & flaggedBit);
                goesOn = goesOn || records[size_t(end)].longer;
            }
            if (flagged && end - begin > 1) {
                if (goesOn)
                    resolveFrom(round + 1, items + begin, same + begin, end - begin);
                else
                    resolveExactly(items + begin, same + begin, end - begin);
            }
            begin = end;
        }
    }

    void resolveExactly(qsizetype *items, std::uint8_t *same, qsizetype count) {
        m_entries.clear();
        m_pool.clear();
        visit(items, count, [&](qsizetype item) {
            add(item);
            return true;
        });
        sharedUnits();
        m_order.resize(size_t(count));
        for (size_t k = 0; k < m_order.size(); ++k)
            m_order[k] = std::uint32_t(k);
        // Entries come in the order of their keys, not of their place: the place breaks
        // ties.
        std::stable_sort(m_order.begin(), m_order.end(), [&](std::uint32_t a, std::uint32_t b) {
            const int c = compare(m_entries[a], m_entries[b]);
            return c < 0 || (c == 0 && m_entries[a].item < m_entries[b].item);
        });
        for (qsizetype k = 0; k < count; ++k) {
            Entry &e = m_entries[m_order[size_t(k)]];
            items[k] = e.item;
            same[k] = k > 0 && compare(m_entries[m_order[size_t(k - 1)]], e) == 0;
        }
    }

    struct Entry {
        qsizetype item = 0;
        QByteArrayView bytes;
        size_t offset = 0;   // of its primary weights in m_pool, the secondary ones after
        qsizetype units = 0; // known units: all, or those before the last sure character
        bool complete = true;
        bool secondaryKnown = true;
        bool hasText = false;
        QString text;
    };

    void add(qsizetype item) {
        Entry e;
        e.item = item;
        e.bytes = m_texts.bytes(item);
        e.offset = m_pool.size();
        m_secondary.clear();
        size_t lastStart = 0;
        for (WeightedChars chars(e.bytes, m_weights); !chars.atEnd();) {
            const CharWeights &w = chars.next();
            if (w.count == 0) {
                // As for the keys: the character before may combine with this one.
                e.complete = false;
                m_pool.resize(e.offset + lastStart);
                m_secondary.resize(lastStart);
                break;
            }
            lastStart = m_secondary.size();
            for (int i = 0; i < w.count; ++i) {
                m_pool.push_back(w.units[size_t(i)].primary);
                m_secondary.push_back(w.units[size_t(i)].secondary);
                e.secondaryKnown = e.secondaryKnown && w.units[size_t(i)].secondary != 0;
            }
        }
        e.units = qsizetype(m_secondary.size());
        if (m_weights.accentsFromEnd())
            std::reverse(m_secondary.begin(), m_secondary.end());
        m_pool.insert(m_pool.end(), m_secondary.begin(), m_secondary.end());
        m_entries.push_back(std::move(e));
    }

    const QString &textOf(Entry &e) {
        if (!e.hasText) {
            e.text = textencoding::fromUtf8Text(e.bytes);
            e.hasText = true;
        }
        return e.text;
    }

    // The primary weights every entry of the run starts with, which comparisons pass
    // over: texts of a run may share long starts, and comparing those again and
    // again would take most of the time.
    void sharedUnits() {
        m_shared = 0;
        if (m_entries.empty())
            return;
        const std::uint8_t *first = m_pool.data() + m_entries.front().offset;
        qsizetype shared = m_entries.front().units;
        for (const Entry &e : m_entries) {
            const std::uint8_t *p = m_pool.data() + e.offset;
            shared = std::min(shared, e.units);
            qsizetype k = 0;
            while (k < shared && p[k] == first[k])
                ++k;
            shared = k;
        }
        m_shared = shared;
    }

    int compare(Entry &a, Entry &b) {
        const std::uint8_t *pa = m_pool.data() + a.offset;
        const std::uint8_t *pb = m_pool.data() + b.offset;
        const qsizetype skip = m_shared;
        if (a.complete && b.complete) {
            if (const int c = compareBytes(pa + skip, a.units - skip, pb + skip, b.units - skip))
                return c;
            if (a.secondaryKnown && b.secondaryKnown)
                return compareBytes(pa + a.units, a.units, pb + b.units, b.units);
        } else {
            const qsizetype n = std::min(a.units, b.units);
            if (const int c = compareBytes(pa + skip, n - skip, pb + skip, n - skip))
                return c;
        }
        if (a.bytes == b.bytes)
            return 0;
        const int c = m_collator.compare(textOf(a), textOf(b));
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }

    const Texts &m_texts;
    const CollationWeights &m_weights;
    QCollator m_collator;
    std::array<std::vector<RoundRecord>, keyRounds> m_records;
    std::vector<Entry> m_entries;
    std::vector<std::uint8_t> m_pool;
    qsizetype m_shared = 0; // see sharedUnits
    std::vector<std::uint8_t> m_secondary;
    std::vector<std::uint32_t> m_order;
};

// Turns an ascending order into the descending one in which equal texts keep their
// ascending order. same[i] tells whether entry i equals entry i - 1.
void reverseKeepingTies(std::vector<qsizetype> &rows, const std::vector<std::uint8_t> &same) {
    const qsizetype n = qsizetype(rows.size());
    std::reverse(rows.begin(), rows.end());
    for (qsizetype start = 0; start < n;) {
        qsizetype end = start + 1;
        while (end < n && same[size_t(end)])
            ++end;
        std::reverse(rows.begin() + (n - end), rows.begin() + (n - start));
        start = end;
    }
}

// Sorts texts by their keys: on two threads, the collator only where keys tie or stop.
// The result is ascending; equal texts keep their order.
template <typename Texts> class TextSorter {
public:
    TextSorter(const Texts &texts, const QLocale &collation, const CollationWeights &weights)
        : m_texts(texts), m_collation(collation), m_weights(weights),
          m_parallel(texts.size() >= parallelSortMinimum) {}

    void sort() {
        sortKeys();
        resolveRuns();
        placePending();
    }
    // The positions of the texts in ascending order, and for each whether it equals the
    // one before.
    std::vector<qsizetype> &order() { return m_items; }
    const std::vector<std::uint8_t> &same() const { return m_same; }

private:
    struct Half {
        BigVector<TextRecord> records;
        std::vector<PendingEntry> pending;
    };

    void buildKeys(Half &half, qsizetype begin, qsizetype end) const {
        half.records.reserve(size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            const TextKey key = makeKey(m_texts.bytes(i), m_weights);
            if (key.pendingAt >= 0 || i > maxKeyedRow)
                half.pending.push_back({key.high,
                                        key.low,
                                        i,
                                        key.pendingAt >= 0 ? key.pendingAt : keyUnits,
                                        {},
                                        nullptr});
            else
                half.records.push_back({key.high, key.low, key.accents,
                                        std::uint32_t(i) | (key.flagged ? flaggedBit : 0)});
        }
        radixSort(half.records.data(), half.records.size());
    }

    // Sorts the keys in two halves and merges them into m_items, noting in m_same
    // which texts equal the one before and in m_marks where runs of equal primary
    // keys start and which keys leave their run's order open.
    void sortKeys() {
        const qsizetype n = m_texts.size();
        const qsizetype mid = m_parallel ? n / 2 : n;
        Half halves[2];
        runOnTwoThreads(
            m_parallel, [&] { buildKeys(halves[1], mid, n); },
            [&] { buildKeys(halves[0], 0, mid); });
        const BigVector<TextRecord> &a = halves[0].records;
        const BigVector<TextRecord> &b = halves[1].records;
        const qsizetype total = qsizetype(a.size() + b.size());
        freshZeros(m_items, size_t(total));
        freshZeros(m_same, size_t(total));
        freshZeros(m_marks, size_t(total));

        const auto itemOf = [](const TextRecord &r) {
            return qsizetype(r.rowAndFlag & ~flaggedBit);
        };
        const auto flagOf = [](const TextRecord &r) -> std::uint8_t {
            return (r.rowAndFlag & flaggedBit) ? Flagged : 0;
        };
        // Notes at position `at` how its record relates to the one before it.
        const auto relate = [&](qsizetype at, const TextRecord &before, const TextRecord &r) {
            if (before.high != r.high || before.low != r.low)
                m_marks[size_t(at)] |= NewRun;
            else
                m_same[size_t(at)] = before.accents == r.accents;
        };
        const TextRecord *frontLast = nullptr;
        const TextRecord *backLast = nullptr;
        mergeOnTwoThreads(
            a.data(), qsizetype(a.size()), b.data(), qsizetype(b.size()), m_parallel,
            std::less<TextRecord>(),
            [&](qsizetype at, const TextRecord &r) {
                m_items[size_t(at)] = itemOf(r);
                m_marks[size_t(at)] |= flagOf(r);
                if (frontLast)
                    relate(at, *frontLast, r);
                else
                    m_marks[size_t(at)] |= NewRun;
                frontLast = &r;
            },
            [&](qsizetype at, const TextRecord &r) {
                m_items[size_t(at)] = itemOf(r);
                m_marks[size_t(at)] |= flagOf(r);
                if (backLast)
                    relate(at + 1, r, *backLast);
                backLast = &r;
            });
        if (backLast) {
            const qsizetype at = total / 2;
            if (frontLast)
                relate(at, *frontLast, *backLast);
            else
                m_marks[size_t(at)] |= NewRun;
        }
        for (Half &half : halves)
            m_pending.insert(m_pending.end(), std::make_move_iterator(half.pending.begin()),
                             std::make_move_iterator(half.pending.end()));
    }

    void resolveRange(qsizetype begin, qsizetype end) {
        RunResolver<Texts> resolver(m_texts, m_weights, m_collation);
        for (qsizetype i = begin; i < end;) {
            bool flagged = m_marks[size_t(i)] & Flagged;
            qsizetype j = i + 1;
            for (; j < end && !(m_marks[size_t(j)] & NewRun); ++j)
                flagged = flagged || (m_marks[size_t(j)] & Flagged);
            if (flagged && j - i > 1)
                resolver.resolve(m_items.data() + i, m_same.data() + i, j - i);
            i = j;
        }
    }

    // Runs whose keys leave the order open get their exact order, split between the
    // two threads at a run's start.
    void resolveRuns() {
        const qsizetype total = qsizetype(m_items.size());
        qsizetype split = m_parallel ? total / 2 : total;
        while (split < total && !(m_marks[size_t(split)] & NewRun))
            ++split;
        runOnTwoThreads(
            m_parallel, [&] { resolveRange(split, total); }, [&] { resolveRange(0, split); });
        m_marks = {};
    }

    // Compares a keyed text with a pending one: by the units the pending one has
    // sure, then by the collator.
    int compareWithPending(qsizetype item, const PendingEntry &p, const QCollator &collator) const {
        const TextKey key = makeKey(m_texts.bytes(item), m_weights);
        if (const int c = comparePrefix(key.high, key.low, p.high, p.low, p.known))
            return c;
        return collator.compare(textencoding::fromUtf8Text(m_texts.bytes(item)), textOf(p));
    }

    // Compares two pending texts: by their collation keys where they have them, else
    // by the units both have sure, then by the collator.
    QString textOf(const PendingEntry &p) const {
        return p.key ? textencoding::fromUtf8Text(m_texts.bytes(p.row)) : p.text;
    }

    static int comparePending(const PendingEntry &a, const PendingEntry &b,
                              const QCollator &collator) {
        if (a.key && b.key)
            return a.key->compare(*b.key);
        if (const int c = comparePrefix(a.high, a.low, b.high, b.low, std::min(a.known, b.known)))
            return c;
        return collator.compare(a.text, b.text);
    }

    // Gives the pending texts of [begin, end) their texts and collation keys, and sorts
    // their positions in `order` (the same range), equal texts keeping their order:
    // positions, not the entries, move. The C locale's keys are the bare bytes, blind
    // to case: it compares by the collator.
    void sortPending(std::uint32_t *order, qsizetype begin, qsizetype end) {
        const QCollator collator = textCollator(m_collation);
        const bool keys = m_collation.language() != QLocale::C;
        for (qsizetype i = begin; i < end; ++i) {
            PendingEntry &p = m_pending[size_t(i)];
            // With its key, a text is needed again only where it meets a keyed text
            // of the same start: it is not kept, for a column of millions.
            if (keys) {
                m_keys[size_t(i)].emplace(
                    collator.sortKey(textencoding::fromUtf8Text(m_texts.bytes(p.row))));
                p.key = &*m_keys[size_t(i)];
            } else
                p.text = textencoding::fromUtf8Text(m_texts.bytes(p.row));
            order[i] = std::uint32_t(i);
        }
        std::sort(order + begin, order + end, [&](std::uint32_t a, std::uint32_t b) {
            return pendingLess(m_pending[a], m_pending[b], collator);
        });
    }

    static bool pendingLess(const PendingEntry &a, const PendingEntry &b,
                            const QCollator &collator) {
        const int c = comparePending(a, b, collator);
        return c < 0 || (c == 0 && a.row < b.row);
    }

    // Texts with characters the weights do not know near their start (other scripts):
    // sorted by their collation keys on two threads, then merged into the others.
    void placePending() {
        if (m_pending.empty())
            return;
        QCollator collator = textCollator(m_collation);
        const qsizetype count = qsizetype(m_pending.size());
        const bool parallel = count >= parallelSortMinimum;
        const qsizetype mid = parallel ? count / 2 : count;
        m_keys.resize(size_t(count));
        std::vector<std::uint32_t> order(static_cast<size_t>(count));
        runOnTwoThreads(
            parallel, [&] { sortPending(order.data(), mid, count); },
            [&] { sortPending(order.data(), 0, mid); });
        std::vector<const PendingEntry *> sorted(static_cast<size_t>(count));
        const auto emit = [&](qsizetype at, std::uint32_t i) {
            sorted[size_t(at)] = &m_pending[i];
        };
        // The collator sets itself up on first use: once here, before two threads share it.
        collator.compare(QString(), QString());
        const auto less = [&](std::uint32_t a, std::uint32_t b) {
            return pendingLess(m_pending[a], m_pending[b], collator);
        };
        mergeOnTwoThreads(order.data(), mid, order.data() + mid, count - mid, parallel, less, emit,
                          emit);
        order = {};

        const qsizetype keyed = qsizetype(m_items.size());
        std::vector<qsizetype> items;
        std::vector<std::uint8_t> same;
        items.reserve(size_t(keyed) + m_pending.size());
        same.reserve(items.capacity());
        // Where the last output came from: -1 none, 0 keyed, 1 pending.
        int lastSource = -1;
        qsizetype lastKeyed = -1;
        const PendingEntry *lastPending = nullptr;
        const auto emitKeyed = [&](qsizetype k) {
            bool equal = false;
            if (lastSource == 0)
                equal = m_same[size_t(k)];
            else if (lastSource == 1)
                equal = compareWithPending(m_items[size_t(k)], *lastPending, collator) == 0;
            items.push_back(m_items[size_t(k)]);
            same.push_back(equal);
            lastSource = 0;
            lastKeyed = k;
        };
        qsizetype next = 0;
        for (const PendingEntry *pending : sorted) {
            const PendingEntry &p = *pending;
            // The keyed texts that go before p: a leading run of those left.
            const auto before = [&](qsizetype k) {
                const int c = compareWithPending(m_items[size_t(k)], p, collator);
                return c < 0 || (c == 0 && m_items[size_t(k)] < p.row);
            };
            // Gallop, then bisect, so that few pending texts cost few comparisons.
            qsizetype lo = next;
            qsizetype step = 1;
            qsizetype hi = next;
            while (hi < keyed && before(hi)) {
                lo = hi + 1;
                hi = next + step;
                step *= 2;
            }
            hi = std::min(hi, keyed);
            while (lo < hi) {
                const qsizetype mid = lo + (hi - lo) / 2;
                if (before(mid))
                    lo = mid + 1;
                else
                    hi = mid;
            }
            for (; next < lo; ++next)
                emitKeyed(next);
            bool equal = false;
            if (lastSource == 0)
                equal = compareWithPending(m_items[size_t(lastKeyed)], p, collator) == 0;
            else if (lastSource == 1)
                equal = comparePending(*lastPending, p, collator) == 0;
            items.push_back(p.row);
            same.push_back(equal);
            lastSource = 1;
            lastPending = &p;
        }
        for (; next < keyed; ++next)
            emitKeyed(next);
        m_items = std::move(items);
        m_same = std::move(same);
        m_pending = {};
        m_keys = {};
    }

    const Texts &m_texts;
    const QLocale m_collation;
    const CollationWeights &m_weights;
    const bool m_parallel;
    std::vector<qsizetype> m_items;
    std::vector<std::uint8_t> m_same;
    std::vector<std::uint8_t> m_marks;
    std::vector<PendingEntry> m_pending;
    std::vector<std::optional<QCollatorSortKey>> m_keys; // of m_pending, alike
};

std::uint64_t hashOf(QByteArrayView bytes) {
    return qHashBits(bytes.data(), size_t(bytes.size()), 0x5eed);
}

// The distinct texts among some entries, each with the index of the first entry that
// holds it.
class DistinctTexts {
public:
    // Gives each entry of [begin, end) the index of its text among these, in `ids`.
    // False once more than `cap` distinct texts turn up or `stop` is set.
    bool scan(const ColumnTexts &texts, qsizetype begin, qsizetype end, size_t cap,
              std::uint32_t *ids, const std::atomic<bool> &stop) {
        m_slots.assign(1024, 0);
        for (qsizetype row = begin; row < end; ++row) {
            if ((row & 0xFFF) == 0 && stop.load(std::memory_order_relaxed))
                return false;
            const QByteArrayView bytes = texts.bytes(row);
            const std::uint64_t hash = hashOf(bytes);
            const qsizetype found = find(hash, bytes);
            if (found >= 0) {
                ids[row] = std::uint32_t(found);
                continue;
            }
            if (m_entries.size() >= cap)
                return false;
            ids[row] = std::uint32_t(m_entries.size());
            add(hash, bytes);
        }
        return true;
    }

    // The index of a text, or -1.
    qsizetype find(std::uint64_t hash, QByteArrayView bytes) const {
        const size_t mask = m_slots.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint32_t s = m_slots[slot];
            if (s == 0)
                return -1;
            const Entry &e = m_entries[s - 1];
            if (e.hash == hash && e.bytes == bytes)
                return qsizetype(s - 1);
        }
    }

    size_t count() const { return m_entries.size(); }
    std::uint64_t hashAt(size_t i) const { return m_entries[i].hash; }
    QByteArrayView textAt(size_t i) const { return m_entries[i].bytes; }

private:
    struct Entry {
        std::uint64_t hash;
        QByteArrayView bytes;
    };

    void add(std::uint64_t hash, QByteArrayView bytes) {
        m_entries.push_back({hash, bytes});
        if (m_entries.size() * 2 > m_slots.size()) {
            m_slots.assign(m_slots.size() * 2, 0);
            for (size_t i = 0; i < m_entries.size(); ++i)
                place(i);
        } else {
            place(m_entries.size() - 1);
        }
    }

    void place(size_t i) {
        const size_t mask = m_slots.size() - 1;
        size_t slot = m_entries[i].hash & mask;
        while (m_slots[slot] != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = std::uint32_t(i + 1);
    }

    std::vector<std::uint32_t> m_slots; // entry index + 1, 0 where free
    std::vector<Entry> m_entries;
};

// Below this many entries the keys alone are quick enough.
constexpr qsizetype distinctMinimum = 4096;
// Sorting the distinct texts pays well while each is held by many entries on average.
constexpr qsizetype entriesPerDistinct = 16;

// Judges from a sample whether the column holds few enough distinct texts: few texts
// seen only once (their share estimates the share of entries with rare texts), and
// few by Chao's estimate: the distinct texts of the sample plus f1 * f1 / (2 * f2)
// unseen ones, where f1 texts were seen once and f2 twice.
bool fewDistinctTexts(const ColumnTexts &texts) {
    constexpr qsizetype samples = 8192;
    const qsizetype n = texts.size();
    std::vector<std::uint64_t> hashes;
    hashes.reserve(samples);
    quint64 state = 0x9E3779B97F4A7C15ULL;
    for (qsizetype i = 0; i < samples; ++i) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        hashes.push_back(hashOf(texts.bytes(qsizetype((state >> 33) % quint64(n)))));
    }
    std::sort(hashes.begin(), hashes.end());
    double seen = 0;
    double once = 0;
    double twice = 0;
    for (size_t i = 0; i < hashes.size();) {
        size_t j = i + 1;
        while (j < hashes.size() && hashes[j] == hashes[i])
            ++j;
        seen += 1;
        once += j - i == 1 ? 1 : 0;
        twice += j - i == 2 ? 1 : 0;
        i = j;
    }
    const double estimate = seen + once * once / (2 * std::max(twice, 1.0));
    return once <= samples / 4 && estimate * double(entriesPerDistinct) <= double(n);
}

// Columns whose texts repeat (names, places, kinds): the distinct texts are sorted
// once, then the entries go by the rank of their text in one counting pass, which
// keeps equal texts in their order. False, with `order` untouched, where the column
// has too many distinct texts for this to pay.
bool sortByDistinctTexts(const Table &table, int column, bool descending, const QLocale &collation,
                         const CollationWeights &weights, std::vector<qsizetype> &order) {
    const ColumnTexts texts(table, column);
    const qsizetype n = texts.size();
    if (n < distinctMinimum || !fewDistinctTexts(texts))
        return false;
    const bool parallel = n >= parallelSortMinimum;
    const qsizetype mid = parallel ? n / 2 : n;
    // The sample may mislead: give up where the texts turn out many after all.
    const size_t cap = size_t(n / 4);
    BigVector<std::uint32_t> ids(static_cast<size_t>(n));
    DistinctTexts found[2];
    std::atomic<bool> stop{false};
    bool complete[2] = {true, true};
    const auto scanHalf = [&](int half, qsizetype begin, qsizetype end) {
        complete[half] = found[half].scan(texts, begin, end, cap, ids.data(), stop);
        if (!complete[half])
            stop = true;
    };
    runOnTwoThreads(
        parallel, [&] { scanHalf(1, mid, n); }, [&] { scanHalf(0, 0, mid); });
    if (!complete[0] || !complete[1])
        return false;

    // One list: the first half's texts, then those only the second half holds.
    std::vector<QByteArrayView> list;
    list.reserve(found[0].count() + found[1].count());
    for (size_t i = 0; i < found[0].count(); ++i)
        list.push_back(found[0].textAt(i));
    std::vector<std::uint32_t> secondToList(found[1].count());
    for (size_t i = 0; i < found[1].count(); ++i) {
        const qsizetype known = found[0].find(found[1].hashAt(i), found[1].textAt(i));
        secondToList[i] = std::uint32_t(known >= 0 ? size_t(known) : list.size());
        if (known < 0)
            list.push_back(found[1].textAt(i));
    }

    // Rank the distinct texts: equal texts (as the collator finds them) share a rank.
    const TextList distinct(list);
    TextSorter<TextList> sorter(distinct, collation, weights);
    sorter.sort();
    std::vector<std::uint32_t> rank(list.size());
    std::uint32_t ranks = 0;
    for (size_t k = 0; k < list.size(); ++k) {
        if (k == 0 || !sorter.same()[k])
            ++ranks;
        rank[size_t(sorter.order()[k])] = ranks - 1;
    }
    if (descending) {
        for (std::uint32_t &r : rank)
            r = ranks - 1 - r;
    }
    std::vector<std::uint32_t> secondRank(secondToList.size());
    for (size_t i = 0; i < secondToList.size(); ++i)
        secondRank[i] = rank[secondToList[i]];

    // A counting sort by rank, each thread placing the entries of its half.
    const std::uint32_t *rankOf[2] = {rank.data(), secondRank.data()};
    std::vector<qsizetype> counts[2];
    const auto count = [&](int half, qsizetype begin, qsizetype end) {
        counts[half].assign(ranks, 0);
        for (qsizetype row = begin; row < end; ++row)
            ++counts[half][rankOf[half][ids[size_t(row)]]];
    };
    runOnTwoThreads(
        parallel, [&] { count(1, mid, n); }, [&] { count(0, 0, mid); });
    qsizetype next = 0;
    for (std::uint32_t r = 0; r < ranks; ++r) {
        const qsizetype first = counts[0][r];
        counts[0][r] = next;
        next += first;
        const qsizetype second = counts[1][r];
        counts[1][r] = next;
        next += second;
    }
    freshZeros(order, size_t(n));
    const auto place = [&](int half, qsizetype begin, qsizetype end) {
        std::vector<qsizetype> &at = counts[half];
        for (qsizetype row = begin; row < end; ++row)
            order[size_t(at[rankOf[half][ids[size_t(row)]]]++)] = row;
    };
    runOnTwoThreads(
        parallel, [&] { place(1, mid, n); }, [&] { place(0, 0, mid); });
    return true;
}

} // namespace

std::vector<qsizetype> textSortPermutation(const Table &table, int column, bool descending) {
    const QLocale collation = QLocale().collation();
    const std::shared_ptr<const CollationWeights> weights = CollationWeights::forLocale(collation);
    std::vector<qsizetype> order;
    if (sortByDistinctTexts(table, column, descending, collation, *weights, order))
        return order;
    const ColumnTexts texts(table, column);
    TextSorter<ColumnTexts> sorter(texts, collation, *weights);
    sorter.sort();
    order = std::move(sorter.order());
    if (descending)
        reverseKeepingTies(order, sorter.same());
    return order;
}

} // namespace velmora
