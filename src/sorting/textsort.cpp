// The text sort: keys built once per distinct text, radix-sorted on two threads, the
// ties resolved by the collator. Longer than most files: the key building, the radix
// passes and the merge of the two halves share one set of records and read best together.

#include "textsort.h"

#include "runresolver.h"
#include "support/twothreads.h"
#include "textkeys.h"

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

using namespace textsortparts;

// Sorts texts by their keys: on two threads, the collator only where keys tie or stop.
// The result is ascending; equal texts keep their order.
template <typename Texts> class TextSorter {
public:
    TextSorter(const Texts &texts, const QLocale &collation, const CollationWeights &weights)
        : m_texts(texts), m_collation(collation), m_weights(weights),
          m_parallel(texts.size() >= twoThreadMinimum) {}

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
        const bool parallel = count >= twoThreadMinimum;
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
    const bool parallel = n >= twoThreadMinimum;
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
