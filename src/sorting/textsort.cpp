// The text sort: keys built once per distinct text, radix-sorted on two threads, the
// ties resolved by the collator; texts of other scripts by the collator's own keys,
// radix-sorted the same way. Longer than most files: the key building, the radix
// passes and the merges share one set of records and read best together.

#include "textsort.h"

#include "collationkeys.h"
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
#include <memory>

namespace velmora {

namespace {

using namespace textsortparts;

// Sorts texts by their keys: on two threads, the collator only where keys tie or stop.
// The result is ascending; equal texts keep their order.
template <typename Texts> class TextSorter {
public:
    TextSorter(const Texts &texts, const QLocale &collation, const CollationWeights &weights,
               const WorkStop &stop)
        : m_texts(texts), m_collation(collation), m_weights(weights), m_stop(stop),
          m_parallel(texts.size() >= twoThreadMinimum), m_shape(texts.size()) {}

    void sort() {
        const auto row = [](qsizetype i) { return i; };
        const auto texts = [&](qsizetype begin, qsizetype end, const auto &visit) {
            m_texts.visitByPlace(begin, end, visit);
        };
        if (mostlyUnknown() && orderByKeys(m_texts.size(), row, texts, m_items, m_same))
            return;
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
        BigVector<EntryRecord> records;
        BigVector<PendingEntry> pending;
    };

    void buildKeys(Half &half, qsizetype begin, qsizetype end) {
        half.records.reserve(size_t(end - begin));
        auto starts = std::make_unique<StartKeys>();
        // The records sort by their entries too, whatever order they come in; the
        // pending texts go back to their entries' order, which settles equal ones.
        m_texts.visitByPlace(
            begin, end,
            [&](qsizetype i, QByteArrayView bytes) {
                m_stop.checkEvery(i);
                const TextKey key = starts->keyOf(bytes, m_weights);
                if (key.pendingAt >= 0 || i > maxKeyedRow)
                    half.pending.push_back(
                        {key.high, key.low, i, key.pendingAt >= 0 ? key.pendingAt : keyUnits});
                else
                    addRecord(half.records, key, i);
            },
            [&](qsizetype i) { m_shape.askFlag(i); });
        const auto byRow = [](const PendingEntry &a, const PendingEntry &b) {
            return a.row < b.row;
        };
        if (!std::is_sorted(half.pending.begin(), half.pending.end(), byRow))
            std::sort(half.pending.begin(), half.pending.end(), byRow);
        radixSort(half.records.data(), half.records.size(), std::identity(), 0, &m_stop);
    }

    // A record of fewer weights than the key holds, and no accents: the key's accents
    // and its weights beyond the record leave the order among equal records open.
    void addRecord(BigVector<EntryRecord> &records, const TextKey &key, qsizetype i) {
        records.push_back(m_shape.record(key.high, key.low, std::uint32_t(i)));
        if (key.flagged || key.accents != 0 || m_shape.cuts(key.low))
            m_shape.flag(i);
    }

    // Sorts the keys in two halves and merges them into m_items, noting in m_same
    // which texts equal the one before and in m_marks where runs of equal primary
    // keys start and which keys leave their run's order open.
    void sortKeys() {
        const qsizetype n = m_texts.size();
        const qsizetype mid = m_parallel ? flagRangeStart(n) : n;
        ThreadShare<Half> shares[2];
        Half &first = shares[0].value;
        Half &second = shares[1].value;
        runOnTwoThreads(
            m_parallel, [&] { buildKeys(second, mid, n); }, [&] { buildKeys(first, 0, mid); });
        m_stop.check();
        mergeRecords(first.records, second.records, m_shape, m_parallel, m_items, m_same, m_marks);
        m_pending.reserve(first.pending.size() + second.pending.size());
        for (const Half *half : {&first, &second})
            m_pending.insert(m_pending.end(), half->pending.begin(), half->pending.end());
    }

    // Runs whose keys leave the order open get their exact order, on both threads.
    void resolveRuns() {
        resolveFlaggedRuns(m_marks, m_parallel, [&] {
            return
                [&, resolver = std::make_unique<RunResolver<Texts>>(
                        m_texts, m_weights, m_collation, m_stop)](qsizetype begin, qsizetype end) {
                    m_stop.check();
                    forEachFlaggedRun(m_marks, begin, end, m_shape, m_items, m_texts,
                                      std::identity(), [&](qsizetype i, qsizetype j) {
                                          resolver->resolve(m_items.data() + i, m_same.data() + i,
                                                            j - i);
                                      });
                };
        });
        m_marks = {};
    }

    // Compares a keyed text with a pending one: by the units the pending one has
    // sure, then by the collator.
    int compareWithPending(qsizetype item, qsizetype pending, const QCollator &collator) const {
        const PendingEntry &p = m_pending[size_t(pending)];
        const TextKey key = makeKey(m_texts.bytes(item), m_weights);
        if (const int c = comparePrefix(key.high, key.low, p.high, p.low, p.known))
            return c;
        return collator.compare(textencoding::fromUtf8Text(m_texts.bytes(item)), textOf(pending));
    }

    QString textOf(qsizetype pending) const {
        return m_pendingTexts.empty()
                   ? textencoding::fromUtf8Text(m_texts.bytes(m_pending[size_t(pending)].row))
                   : m_pendingTexts[size_t(pending)];
    }

    // Two pending texts of the C locale, which has no keys: by the units both have
    // sure, then by the collator.
    int comparePending(qsizetype a, qsizetype b, const QCollator &collator) const {
        const PendingEntry &pa = m_pending[size_t(a)];
        const PendingEntry &pb = m_pending[size_t(b)];
        if (const int c =
                comparePrefix(pa.high, pa.low, pb.high, pb.low, std::min(pa.known, pb.known)))
            return c;
        return collator.compare(m_pendingTexts[size_t(a)], m_pendingTexts[size_t(b)]);
    }

    // Orders `count` texts, the i-th that of entry rowOf(i), by the collator's keys:
    // records of their first bytes radix-sorted on two threads as the weights' keys
    // are, whole keys only where the records tie and a key goes on. `texts`
    // calls a visit(i, bytes) for each i of a range, in any order. `order` gets the
    // indexes i, `same` whether each text equals the one before. False where the
    // collator has no keys.
    template <typename RowOf, typename VisitTexts>
    bool orderByKeys(qsizetype count, const RowOf &rowOf, const VisitTexts &texts,
                     std::vector<qsizetype> &order, std::vector<std::uint8_t> &same) const {
        if (!CollationKeys(m_collation).isValid() || count > maxKeyedRow)
            return false;
        const bool parallel = count >= twoThreadMinimum;
        const qsizetype mid = parallel ? flagRangeStart(count) : count;
        RecordShape shape(count);
        ThreadShare<BigVector<EntryRecord>> halves[2];
        const auto build = [&](BigVector<EntryRecord> &records, qsizetype begin, qsizetype end) {
            const CollationKeys keys(m_collation);
            std::vector<std::uint8_t> buffer;
            records.reserve(size_t(end - begin));
            texts(begin, end, [&](qsizetype i, QByteArrayView bytes) {
                m_stop.checkEvery(i);
                const qsizetype length = keys.keyStart(bytes, buffer, shape.units());
                records.push_back(keyPrefixRecord(buffer.data(), length, std::uint32_t(i), shape));
            });
            radixSort(records.data(), records.size(), std::identity(), 0, &m_stop);
        };
        runOnTwoThreads(
            parallel, [&] { build(halves[1].value, mid, count); },
            [&] { build(halves[0].value, 0, mid); });
        m_stop.check();
        RunMarks marks;
        mergeRecords(halves[0].value, halves[1].value, shape, parallel, order, same, marks);
        halves[0].value = {};
        halves[1].value = {};
        resolveFlaggedRuns(marks, parallel, [&] {
            return [&, keys = std::make_unique<const CollationKeys>(m_collation)](qsizetype begin,
                                                                                  qsizetype end) {
                m_stop.check();
                forEachFlaggedRun(
                    marks, begin, end, shape, order, m_texts, rowOf, [&](qsizetype i, qsizetype j) {
                        orderByWholeKeys(*keys, rowOf, order.data() + i, same.data() + i, j - i);
                    });
            };
        });
        return true;
    }

    // A run of texts whose key records tie: by their whole keys, equal ones in the
    // order they came (by their index, which follows the entries).
    template <typename RowOf>
    void orderByWholeKeys(const CollationKeys &keys, const RowOf &rowOf, qsizetype *items,
                          std::uint8_t *same, qsizetype n) const {
        std::vector<std::uint8_t> buffer;
        std::vector<std::uint8_t> bytes;
        std::vector<std::pair<size_t, qsizetype>> spans; // start in bytes, item
        for (qsizetype k = 0; k < n; ++k) {
            const qsizetype length = keys.keyOf(m_texts.bytes(rowOf(items[k])), buffer);
            spans.emplace_back(bytes.size(), items[k]);
            bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + length);
        }
        // Keys end with their only zero byte: strcmp order is their byte order.
        const auto keyAt = [&](size_t start) {
            return reinterpret_cast<const char *>(bytes.data() + start);
        };
        std::sort(spans.begin(), spans.end(), [&](const auto &a, const auto &b) {
            const int c = std::strcmp(keyAt(a.first), keyAt(b.first));
            return c < 0 || (c == 0 && a.second < b.second);
        });
        for (qsizetype k = 0; k < n; ++k) {
            items[k] = spans[size_t(k)].second;
            if (k > 0)
                same[k] = std::strcmp(keyAt(spans[size_t(k - 1)].first),
                                      keyAt(spans[size_t(k)].first)) == 0;
        }
    }

    // Whether most texts hold a character the weights do not know near their start,
    // judged from a sample: then the collator's keys order the whole column, which
    // saves keying each text twice and the merge of the two kinds.
    bool mostlyUnknown() const {
        constexpr qsizetype samples = 256;
        const qsizetype n = m_texts.size();
        if (n < twoThreadMinimum)
            return false;
        qsizetype unknown = 0;
        for (qsizetype k = 0; k < samples; ++k)
            unknown += makeKey(m_texts.bytes(k * (n / samples)), m_weights).pendingAt >= 0;
        return unknown * 2 > samples;
    }

    // The C locale's pending texts, compared pair by pair: its collator has no keys
    // (QCollator's are the bare bytes, blind to case).
    void orderPendingByCollator(const QCollator &collator, std::vector<qsizetype> &order,
                                std::vector<std::uint8_t> &same) {
        const qsizetype count = qsizetype(m_pending.size());
        m_pendingTexts.resize(size_t(count));
        const bool parallel = count >= twoThreadMinimum;
        const qsizetype mid = parallel ? count / 2 : count;
        std::vector<std::uint32_t> indexes(static_cast<size_t>(count));
        const auto less = [&](std::uint32_t a, std::uint32_t b) {
            const int c = comparePending(a, b, collator);
            return c < 0 || (c == 0 && a < b);
        };
        const auto sortRange = [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i) {
                m_pendingTexts[size_t(i)] =
                    textencoding::fromUtf8Text(m_texts.bytes(m_pending[size_t(i)].row));
                indexes[size_t(i)] = std::uint32_t(i);
            }
            std::sort(indexes.begin() + begin, indexes.begin() + end, less);
        };
        runOnTwoThreads(
            parallel, [&] { sortRange(mid, count); }, [&] { sortRange(0, mid); });
        order.assign(size_t(count), 0);
        const auto emit = [&](qsizetype at, std::uint32_t i) { order[size_t(at)] = i; };
        mergeOnTwoThreads(indexes.data(), mid, indexes.data() + mid, count - mid, parallel, less,
                          emit, emit);
        same.assign(size_t(count), 0);
        for (qsizetype k = 1; k < count; ++k)
            same[size_t(k)] = comparePending(order[size_t(k - 1)], order[size_t(k)], collator) == 0;
    }

    // Texts with characters the weights do not know near their start (other scripts):
    // ordered among themselves, then merged into the others.
    void placePending() {
        if (m_pending.empty())
            return;
        m_stop.check();
        QCollator collator = textCollator(m_collation);
        // The collator sets itself up on first use: once here, before two threads share it.
        collator.compare(QString(), QString());
        std::vector<qsizetype> sorted;
        std::vector<std::uint8_t> sortedSame;
        const auto pendingRow = [&](qsizetype i) { return m_pending[size_t(i)].row; };
        const auto pendingTexts = [&](qsizetype begin, qsizetype end, const auto &visit) {
            for (qsizetype i = begin; i < end; ++i)
                visit(i, m_texts.bytes(pendingRow(i)));
        };
        if (!orderByKeys(qsizetype(m_pending.size()), pendingRow, pendingTexts, sorted, sortedSame))
            orderPendingByCollator(collator, sorted, sortedSame);

        const qsizetype keyed = qsizetype(m_items.size());
        std::vector<qsizetype> items;
        std::vector<std::uint8_t> same;
        items.reserve(size_t(keyed) + m_pending.size());
        same.reserve(items.capacity());
        // Where the last output came from: -1 none, 0 keyed, 1 pending.
        int lastSource = -1;
        qsizetype lastKeyed = -1;
        qsizetype lastPending = -1;
        const auto emitKeyed = [&](qsizetype k) {
            bool equal = false;
            if (lastSource == 0)
                equal = m_same[size_t(k)];
            else if (lastSource == 1)
                equal = compareWithPending(m_items[size_t(k)], lastPending, collator) == 0;
            items.push_back(m_items[size_t(k)]);
            same.push_back(equal);
            lastSource = 0;
            lastKeyed = k;
        };
        qsizetype next = 0;
        for (size_t s = 0; s < sorted.size(); ++s) {
            const qsizetype pending = sorted[s];
            const qsizetype row = m_pending[size_t(pending)].row;
            // The keyed texts that go before p: a leading run of those left.
            const auto before = [&](qsizetype k) {
                const int c = compareWithPending(m_items[size_t(k)], pending, collator);
                return c < 0 || (c == 0 && m_items[size_t(k)] < row);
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
                equal = compareWithPending(m_items[size_t(lastKeyed)], pending, collator) == 0;
            else if (lastSource == 1)
                equal = sortedSame[s];
            items.push_back(row);
            same.push_back(equal);
            lastSource = 1;
            lastPending = pending;
        }
        for (; next < keyed; ++next)
            emitKeyed(next);
        m_items = std::move(items);
        m_same = std::move(same);
        m_pending = {};
        m_pendingTexts = {};
    }

    const Texts &m_texts;
    const QLocale m_collation;
    const CollationWeights &m_weights;
    const WorkStop &m_stop;
    const bool m_parallel;
    RecordShape m_shape;
    std::vector<qsizetype> m_items;
    std::vector<std::uint8_t> m_same;
    RunMarks m_marks;
    BigVector<PendingEntry> m_pending;
    std::vector<QString> m_pendingTexts; // of m_pending, alike, where the collator has no keys
};

std::uint64_t hashOf(QByteArrayView bytes) {
    return qHashBits(bytes.data(), size_t(bytes.size()), 0x5eed);
}

// The distinct texts among some entries, each with the index of the first entry that
// holds it.
class DistinctTexts {
public:
    // Gives each entry of [begin, end) the index of its text among these, in `ids`.
    // False once more than `cap` distinct texts turn up or `enough` is set; throws
    // WorkStopped once `stop` asks.
    bool scan(const ColumnTexts &texts, qsizetype begin, qsizetype end, size_t cap,
              std::uint32_t *ids, const std::atomic<bool> &enough, const WorkStop &stop) {
        m_slots.assign(1024, 0);
        for (qsizetype row = begin; row < end; ++row) {
            if ((row & 0xFFF) == 0) {
                stop.check();
                if (enough.load(std::memory_order_relaxed))
                    return false;
            }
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
                         const CollationWeights &weights, const WorkStop &stop,
                         std::vector<qsizetype> &order) {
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
    std::atomic<bool> enough{false};
    bool complete[2] = {true, true};
    const auto scanHalf = [&](int half, qsizetype begin, qsizetype end) {
        complete[half] = found[half].scan(texts, begin, end, cap, ids.data(), enough, stop);
        if (!complete[half])
            enough = true;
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
    TextSorter<TextList> sorter(distinct, collation, weights, stop);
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
    stop.check();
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

std::vector<qsizetype> textSortPermutation(const Table &table, int column, bool descending,
                                           const WorkStop &stop) {
    const QLocale collation = QLocale().collation();
    const std::shared_ptr<const CollationWeights> weights = CollationWeights::forLocale(collation);
    std::vector<qsizetype> order;
    if (sortByDistinctTexts(table, column, descending, collation, *weights, stop, order))
        return order;
    const ColumnTexts texts(table, column);
    TextSorter<ColumnTexts> sorter(texts, collation, *weights, stop);
    sorter.sort();
    order = std::move(sorter.order());
    if (descending)
        reverseKeepingTies(order, sorter.same());
    return order;
}

} // namespace velmora
