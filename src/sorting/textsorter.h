#pragma once

// The sorter of texts by their keys, for a column's entries or for a list of distinct
// texts. Shared by the sort's files; not for use elsewhere. Longer than most files:
// the key building, the radix passes and the merges share one set of records and read
// best together.

#include "collationkeys.h"
#include "runresolver.h"
#include "sharedstarts.h"
#include "textkeys.h"

#include "support/bigblocks.h"
#include "support/twothreads.h"
#include "table/textencoding.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace velmora::textsortparts {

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
        m_starts = SharedStarts(m_texts, m_weights, m_shape);
        try {
            sortKeys();
            resolveRuns();
            placeStarts();
            placePending();
        } catch (const WorkStopped &) {
            // Whoever stopped the sort waits for it to end, not for the system to take
            // back the hundreds of megabytes its records hold.
            freeElsewhere(std::make_tuple(
                std::move(m_halves), std::move(m_startRecords[0]), std::move(m_startRecords[1]),
                std::move(m_startItems), std::move(m_startSame), std::move(m_items),
                std::move(m_same), std::move(m_marks), std::move(m_pending)));
            throw;
        }
    }
    // The positions of the texts in ascending order, and for each whether it equals the
    // one before.
    EntryOrder &order() { return m_items; }
    const std::vector<std::uint8_t> &same() const { return m_same; }

private:
    struct Half {
        BigVector<EntryRecord> records;
        BigVector<PendingEntry> pending;
        // Of each shared start: the records of its texts, whether one of them is not
        // sure, whether another text has its first weights.
        std::vector<RoundRecords> startRecords;
        std::vector<std::uint8_t> unsure;
        std::vector<std::uint8_t> mixed;
    };

    void buildKeys(Half &half, qsizetype begin, qsizetype end) {
        half.records.reserve(size_t(end - begin));
        const size_t startCount = size_t(m_starts.count());
        half.startRecords.resize(startCount);
        half.unsure.assign(startCount, 0);
        half.mixed.assign(startCount, 0);
        // Pages for the records the sample expects are given memory meanwhile; those
        // of the room beyond are left to be touched only where they are written, so
        // the room is wide: records that outgrow it move, at a price.
        std::vector<BackFiller::Block> fresh;
        qsizetype others = end - begin;
        for (int s = 0; s < m_starts.count(); ++s) {
            const qsizetype expected = m_starts.expected(s, begin, end);
            RoundRecords &records = half.startRecords[size_t(s)];
            records.reserve(size_t(expected + expected / 2 + 64));
            fresh.push_back({records.data(), expected * qsizetype(sizeof(RoundRecord))});
            others -= expected;
        }
        fresh.push_back(
            {half.records.data(), std::max<qsizetype>(others, 0) * qsizetype(sizeof(EntryRecord))});
        BackFiller backFiller(std::move(fresh));
        auto starts = std::make_unique<StartKeys>();
        // The records sort by their entries too, whatever order they come in; the
        // pending texts go back to their entries' order, which settles equal ones.
        m_texts.visitByPlace(
            begin, end,
            [&](qsizetype i, QByteArrayView bytes) {
                m_stop.checkEvery(i);
                if (const int s = m_starts.startOf(bytes); s >= 0 && i <= maxKeyedRow) {
                    RoundRecords &records = half.startRecords[size_t(s)];
                    if (!addRoundRecord(records, bytes.sliced(m_starts.cut(s)), m_weights, 0, i))
                        half.unsure[size_t(s)] = true;
                    return;
                }
                const TextKey key = starts->keyOf(bytes, m_weights);
                if (key.pendingAt >= 0 || i > maxKeyedRow)
                    half.pending.push_back(
                        {key.high, key.low, i, key.pendingAt >= 0 ? key.pendingAt : keyUnits});
                else
                    addRecord(half, key, i);
            },
            [&](qsizetype i) { m_shape.askFlag(i); });
        backFiller.stop();
        const auto byRow = [](const PendingEntry &a, const PendingEntry &b) {
            return a.row < b.row;
        };
        if (!std::is_sorted(half.pending.begin(), half.pending.end(), byRow))
            std::sort(half.pending.begin(), half.pending.end(), byRow);
        // Where starts are shared, the records wait for those of both halves to be
        // settled (see unmixStarts).
        if (m_starts.count() == 0)
            sortRecords(half);
    }

    void sortRecords(Half &half) {
        radixSort(half.records.data(), half.records.size(), std::identity(), 0, &m_stop);
    }

    // A record of fewer weights than the key holds, and no accents: the key's accents
    // and its weights beyond the record leave the order among equal records open.
    void addRecord(Half &half, const TextKey &key, qsizetype i) {
        const EntryRecord record = m_shape.record(key.high, key.low, std::uint32_t(i));
        half.records.push_back(record);
        if (key.flagged || key.accents != 0 || m_shape.cuts(key.low))
            m_shape.flag(i);
        if (const int s = m_starts.withWeights(record, m_shape); s >= 0)
            half.mixed[size_t(s)] = true;
    }

    // The texts of a start that other texts share their first weights with go the
    // common way: their run is resolved with the others'.
    void unmixStarts(Half &first, Half &second) {
        for (int s = 0; s < m_starts.count(); ++s) {
            if (!first.mixed[size_t(s)] && !second.mixed[size_t(s)])
                continue;
            const EntryRecord &start = m_starts.record(s);
            for (Half *half : {&first, &second}) {
                for (const RoundRecord &r : half->startRecords[size_t(s)]) {
                    const std::uint32_t row = std::uint32_t(r.number());
                    half->records.push_back(m_shape.record(start.high, start.low, row));
                    m_shape.flag(row);
                }
                freeNow(half->startRecords[size_t(s)]);
            }
        }
    }

    // Sorts the keys in two halves and merges them into m_items, noting in m_same
    // which texts equal the one before and in m_marks where runs of equal primary
    // keys start and which keys leave their run's order open.
    void sortKeys() {
        const qsizetype n = m_texts.size();
        const qsizetype mid = m_parallel ? flagRangeStart(n) : n;
        Half &first = m_halves[0].value;
        Half &second = m_halves[1].value;
        runOnTwoThreads(
            m_parallel, [&] { buildKeys(second, mid, n); }, [&] { buildKeys(first, 0, mid); });
        m_stop.check();
        if (m_starts.count() > 0) {
            unmixStarts(first, second);
            runOnTwoThreads(
                m_parallel, [&] { sortRecords(second); }, [&] { sortRecords(first); });
            m_stop.check();
        }
        mergeRecords(first.records, second.records, m_shape, m_parallel, m_items, m_same, m_marks);
        m_pending.reserve(first.pending.size() + second.pending.size());
        for (const Half *half : {&first, &second})
            m_pending.insert(m_pending.end(), half->pending.begin(), half->pending.end());
        for (int k = 0; k < 2; ++k)
            m_startRecords[k] = std::move(m_halves[k].value.startRecords);
        for (int s = 0; s < m_starts.count(); ++s)
            m_startUnsure.push_back(first.unsure[size_t(s)] || second.unsure[size_t(s)]);
        m_halves = {};
    }

    // Orders the texts of each shared start by their records, on both threads, and puts
    // them where their start's first weights go among the others: no other text has
    // those weights.
    void placeStarts() {
        const int count = m_starts.count();
        auto &items = m_startItems;
        auto &same = m_startSame;
        items.resize(size_t(count));
        same.resize(size_t(count));
        size_t most = 0;
        for (int s = 0; s < count; ++s)
            most = std::max(most, m_startRecords[0][size_t(s)].size() +
                                      m_startRecords[1][size_t(s)].size());
        std::atomic<int> next{0};
        const auto work = [&] {
            auto resolver =
                std::make_unique<RunResolver<Texts>>(m_texts, m_weights, m_collation, m_stop);
            resolver->reserveBlocks(qsizetype(most));
            try {
                for (int s = next++; s < count; s = next++) {
                    RoundRecords &first = m_startRecords[0][size_t(s)];
                    RoundRecords &second = m_startRecords[1][size_t(s)];
                    const size_t n = first.size() + second.size();
                    if (n == 0)
                        continue;
                    same[size_t(s)].resize(n);
                    resolver->resolveBlock({&first, &second}, m_starts.cut(s),
                                           !m_startUnsure[size_t(s)], items[size_t(s)],
                                           same[size_t(s)].data());
                }
            } catch (const WorkStopped &) {
                freeElsewhere(std::move(resolver)); // its arrays, as sort() does the rest
                throw;
            }
        };
        runOnTwoThreads(m_parallel && count > 1, work, work);
        m_stop.check();
        // Where each start goes among the others, by the weights of their records.
        const auto weightsOf = [&](qsizetype item) {
            const TextKey key = makeKey(m_texts.bytes(item), m_weights);
            return m_shape.record(key.high, key.low, 0);
        };
        std::vector<std::pair<qsizetype, int>> places; // in the others, start
        for (int s = 0; s < count; ++s) {
            if (items[size_t(s)].empty())
                continue;
            const auto at =
                std::partition_point(m_items.begin(), m_items.end(), [&](qsizetype item) {
                    return weightsOf(item) < m_starts.record(s);
                });
            places.emplace_back(at - m_items.begin(), s);
        }
        if (places.empty())
            return;
        std::sort(places.begin(), places.end(), [&](const auto &a, const auto &b) {
            return a.first != b.first ? a.first < b.first
                                      : m_starts.record(a.second) < m_starts.record(b.second);
        });
        EntryOrder placed;
        std::vector<std::uint8_t> placedSame;
        size_t total = m_items.size();
        for (const auto &place : places)
            total += items[size_t(place.second)].size();
        placed.reserve(total);
        placedSame.reserve(total);
        qsizetype from = 0;
        // The texts on either side of a start's have other weights: none is the same as
        // the one before across the border.
        const auto takeOthers = [&](qsizetype to) {
            placed.insert(placed.end(), m_items.begin() + from, m_items.begin() + to);
            placedSame.insert(placedSame.end(), m_same.begin() + from, m_same.begin() + to);
            from = to;
        };
        for (const auto &[at, s] : places) {
            takeOthers(at);
            placed.insert(placed.end(), items[size_t(s)].begin(), items[size_t(s)].end());
            placedSame.insert(placedSame.end(), same[size_t(s)].begin(), same[size_t(s)].end());
            freeNow(items[size_t(s)]);
            freeNow(same[size_t(s)]);
        }
        takeOthers(qsizetype(m_items.size()));
        m_items = std::move(placed);
        m_same = std::move(placedSame);
        freeNow(m_startItems);
        freeNow(m_startSame);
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
        freeNow(m_marks);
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
                     EntryOrder &order, std::vector<std::uint8_t> &same) const {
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
        freeNow(halves[0].value);
        freeNow(halves[1].value);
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
    void orderPendingByCollator(const QCollator &collator, EntryOrder &order,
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
        EntryOrder sorted;
        std::vector<std::uint8_t> sortedSame;
        const auto pendingRow = [&](qsizetype i) { return m_pending[size_t(i)].row; };
        const auto pendingTexts = [&](qsizetype begin, qsizetype end, const auto &visit) {
            for (qsizetype i = begin; i < end; ++i)
                visit(i, m_texts.bytes(pendingRow(i)));
        };
        if (!orderByKeys(qsizetype(m_pending.size()), pendingRow, pendingTexts, sorted, sortedSame))
            orderPendingByCollator(collator, sorted, sortedSame);

        const qsizetype keyed = qsizetype(m_items.size());
        EntryOrder items;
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
        freeNow(m_pending);
        freeNow(m_pendingTexts);
    }

    const Texts &m_texts;
    const QLocale m_collation;
    const CollationWeights &m_weights;
    const WorkStop &m_stop;
    const bool m_parallel;
    RecordShape m_shape;
    SharedStarts m_starts;
    std::array<ThreadShare<Half>, 2> m_halves;   // while the keys are made
    std::vector<RoundRecords> m_startRecords[2]; // of each half, of each start, until placed
    // Of each start, its texts in their order and whether each equals the one before,
    // until placed.
    std::vector<BigVector<qsizetype>> m_startItems;
    std::vector<std::vector<std::uint8_t>> m_startSame;
    std::vector<std::uint8_t> m_startUnsure; // of each start
    EntryOrder m_items;
    std::vector<std::uint8_t> m_same;
    RunMarks m_marks;
    BigVector<PendingEntry> m_pending;
    std::vector<QString> m_pendingTexts; // of m_pending, alike, where the collator has no keys
};

} // namespace velmora::textsortparts
