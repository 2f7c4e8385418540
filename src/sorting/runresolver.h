#pragma once

// Exact order inside runs of texts whose keys tie. Shared by the sort's files; not
// for use elsewhere.

#include "textkeys.h"

#include "support/bytescan.h"
#include "support/workstop.h"

#include <QCollator>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

namespace velmora::textsortparts {

// The record of a text in a round of keys: those of two windows of units, with its
// number (its entry where the round's slots are not looked up yet, else its slot) and
// above that what else the round asks of the text. Ordered by the key, then by those
// bits and the number: among texts of equal keys, the bits differ only where a round
// after this one orders them again.
struct RoundRecord {
    // The text goes on beyond the round's units; it holds an unknown character within
    // the second window.
    static constexpr std::uint32_t longerBit = 0x40000000u;
    static constexpr std::uint32_t pendingBit = 0x20000000u;
    static constexpr std::uint32_t numberMask = 0x1FFFFFFFu;

    TextRecord key;
    bool operator<(const RoundRecord &other) const { return key < other.key; }
    qsizetype number() const { return qsizetype(key.rowAndFlag & numberMask); }
    bool flagged() const { return key.rowAndFlag & flaggedBit; }
    bool longer() const { return key.rowAndFlag & longerBit; }
    bool pending() const { return key.rowAndFlag & pendingBit; }
};
static_assert(sizeof(RoundRecord) == 40);
static_assert(maxKeyedRow <= RoundRecord::numberMask);
using RoundRecords = BigVector<RoundRecord>;

// What a round's radix sort orders its records by: an object, which the sort's passes
// read inline, where a function would be called through its address for every record.
struct KeyOfRound {
    const TextRecord &operator()(const RoundRecord &r) const { return r.key; }
};
inline constexpr KeyOfRound keyOfRound{};

// Adds the record of the text numbered `number` in its round (see RoundRecord), whose
// bytes from the round's units on are `bytes`; false where an unknown character
// within the first window leaves the keys unsure.
inline bool addRoundRecord(RoundRecords &records, QByteArrayView bytes,
                           const CollationWeights &weights, int round, qsizetype number) {
    const int first = round * keyUnits;
    // Most texts of a round go on beyond its windows: the record is made from their
    // weights' words at once, where keys made first would be stored and read again.
    std::array<std::uint64_t, 4> words;
    if (longTextWords<2>(bytes, weights, first, words)) {
        records.push_back({{words[0], words[1], words[2], words[3], 0,
                            std::uint32_t(number) | flaggedBit | RoundRecord::longerBit}});
        return true;
    }
    const std::array<TextKey, 2> keys = readWindowKeys<2>(bytes, weights, first);
    const TextKey &key = keys[0];
    const TextKey &after = keys[1];
    // The second window's flags and accents speak for the whole text: where it ends
    // within the first, the second holds its accents and nothing more.
    records.push_back({{key.high, key.low, after.high, after.low, after.accents,
                        std::uint32_t(number) | (after.flagged ? flaggedBit : 0) |
                            (after.longer ? RoundRecord::longerBit : 0) |
                            (after.pendingAt >= 0 ? RoundRecord::pendingBit : 0)}});
    return key.pendingAt < 0;
}

// Where texts that share their first `shared` bytes with `first` are cut, so that they
// are in the order of what follows (0 where they are not): after a space and before an
// ASCII character, where no two characters combine into one collation unit, and after
// a key's units. Not where accents count from the end: there the start's accents come
// after the rest's.
inline qsizetype startCut(QByteArrayView first, qsizetype shared, const CollationWeights &weights) {
    if (weights.accentsFromEnd())
        return 0;
    qsizetype cut = shared - 1;
    while (cut >= keyUnits && !(first[cut - 1] == ' ' && uchar(first[cut]) < 0x80))
        --cut;
    return cut < keyUnits ? 0 : cut;
}

// Whether a text whose bytes from a cut on are `rest`, after a space, goes on with a
// character that combines with none before it: an ASCII one, as startCut asks, or one
// the weights know that makes no pair with the space. Also where nothing follows.
inline bool opensFreely(QByteArrayView rest, const CollationWeights &weights) {
    if (rest.isEmpty() || uchar(rest[0]) < 0x80)
        return true;
    // The space and the character after it (of at most three bytes), read as a text.
    char bytes[4] = {' '};
    const qsizetype size = std::min<qsizetype>(rest.size(), 3);
    std::memcpy(bytes + 1, rest.data(), size_t(size));
    WeightedChars chars(QByteArrayView(bytes, 1 + size), weights);
    chars.next();
    return chars.next().count > 0;
}

// Puts the texts of one run of equal primary keys in their exact order: by the keys of
// their next two windows of sixteen units, and so on for runs that still tie; after a
// few windows, or where a text holds an unknown character, each text gets its full
// weights and the collator decides where they stop or leave the accents open. Texts
// that start with the same bytes are ordered by what follows them.
template <typename Texts> class RunResolver {
public:
    RunResolver(const Texts &texts, const CollationWeights &weights, const QLocale &collation,
                const WorkStop &stop)
        : m_texts(texts), m_weights(weights), m_collator(textCollator(collation)), m_stop(stop) {}

    // Orders the texts items[0, count), whose first primary weights (as many as an
    // entry's record holds) are the same, writing whether each equals the one before
    // into `same`. Their keys are made again from the first unit, with their accents.
    void resolve(qsizetype *items, std::uint8_t *same, qsizetype count) {
        // Each text's bytes are found once: the rounds visit them again and again, in
        // the order of their keys, which is not the order of the entries in memory.
        // The start they all share is measured on the way, while the bytes are at hand.
        // So are the first round's keys, after the start the first few texts share:
        // where all of them share it, that round need not read the texts again.
        constexpr qsizetype fewTexts = 256;
        m_slots.resize(size_t(count));
        RoundRecords &records = recordsAt(1);
        records.clear();
        QByteArrayView first;
        qsizetype shared = 0;
        qsizetype cut = 0; // where the keys made on the way start, or 0
        bool keyed = true;
        forEachText(
            count, [&](qsizetype k) { return items[k]; },
            [&](qsizetype k, QByteArrayView bytes) {
                m_slots[size_t(k)] = {bytes, items[k]};
                if (k == 0) {
                    first = bytes;
                    shared = bytes.size();
                } else if (shared >= keyUnits) {
                    shared = bytescan::sharedLength(bytes.data(), first.data(),
                                                    std::min(shared, bytes.size()));
                }
                if (k + 1 == fewTexts) {
                    cut = startCut(first, shared, m_weights);
                    for (qsizetype j = 0; cut > 0 && j <= k; ++j) {
                        const Slot &slot = m_slots[size_t(j)];
                        keyed = addRecord(records, slot.bytes.sliced(cut), 0) && keyed;
                    }
                } else if (cut > 0 && shared <= cut) {
                    cut = 0; // the texts share less: the cut falls elsewhere
                } else if (cut > 0 && keyed) {
                    keyed = addRecord(records, bytes.sliced(cut), 0);
                }
            });
        if (cut > 0) {
            // Every text shares more than the start before the cut: it is the cut the
            // whole run's start gives.
            m_skip += cut;
            orderRound(0, 1, m_slots.data(), same, count, keyed);
            m_skip -= cut;
        } else if (!resolveAfterStart(shared, 0, m_slots.data(), same, count)) {
            resolveByKeys(0, 0, m_slots.data(), same, count);
        }
        for (qsizetype k = 0; k < count; ++k)
            items[k] = m_slots[size_t(k)].item;
    }

    // Makes room for blocks of up to `most` texts at once: grown block by block, the
    // arrays would double and take fresh memory for the larger half of it.
    void reserveBlocks(qsizetype most) {
        m_slots.reserve(size_t(most));
        recordsAt(1).reserve(size_t(most));
    }

    // Orders texts that all start with the same first `cut` bytes by the records of
    // `parts`: their first round of keys after those, made as addRoundRecord makes
    // them, in any order (the round orders them by the entries they name, not by their
    // slots); `keyed` where every one was sure. The parts are used up. Writes the
    // entries in their order to `items`, whether each equals the one before to `same`.
    // Only the texts of the runs these keys leave open are read.
    void resolveBlock(std::initializer_list<RoundRecords *> parts, qsizetype cut, bool keyed,
                      BigVector<qsizetype> &items, std::uint8_t *same) {
        qsizetype count = 0;
        for (const RoundRecords *part : parts)
            count += qsizetype(part->size());
        m_slots.resize(size_t(count));
        // The records of the level stay from block to block: their memory is not fresh
        // again for each.
        RoundRecords &records = recordsAt(1);
        if (keyed) {
            records.resize(size_t(count));
            radixSortInto(parts, records.data(), keyOfRound, &m_stop, m_spare);
        } else {
            qsizetype k = 0;
            for (const RoundRecords *part : parts) {
                for (const RoundRecord &r : *part)
                    m_slots[size_t(k++)] = {QByteArrayView(), r.number()};
            }
        }
        // The parts go back at once, with their pages: while the sort keeps blocks, the
        // next ones it takes (a start's items, the new order) are made of them.
        for (RoundRecords *part : parts)
            freeNow(*part);
        m_bytesLater = true;
        m_skip += cut;
        if (keyed)
            placeRound(0, 1, m_slots.data(), same, count);
        else
            orderRound(0, 1, m_slots.data(), same, count, false);
        m_skip -= cut;
        // Made once the parts are gone: of their pages where those are kept.
        items.resize(size_t(count));
        for (qsizetype k = 0; k < count; ++k)
            items[size_t(k)] = m_slots[size_t(k)].item;
    }

private:
    // Windows of keys before the full weights; a round takes two.
    static constexpr int keyRounds = 4;

    struct Slot {
        QByteArrayView bytes;
        qsizetype item;
    };

    // The bytes of a text that the run's order depends on: those after the start all
    // texts of the run share (see resolveAfterSharedStart).
    QByteArrayView bytesOf(const Slot &slot) const { return slot.bytes.sliced(m_skip); }

    // Calls `use(k)` for k in [0, count), `prefetch` for the k that comes some way
    // after, until `use` returns false; false then. The texts of a run lie far apart.
    template <typename Prefetch, typename Use>
    static bool forEachAhead(qsizetype count, Prefetch prefetch, Use use) {
        constexpr qsizetype ahead = Table::prefetchDistance;
        for (qsizetype k = 0; k < std::min(count, ahead); ++k)
            prefetch(k);
        for (qsizetype k = 0; k < count; ++k) {
            if (k + ahead < count)
                prefetch(k + ahead);
            if (!use(k))
                return false;
        }
        return true;
    }

    // Calls `use(k, bytes)` for k in [0, count) with the bytes of entry itemAt(k), asking
    // for those some way ahead meanwhile: first where they lie, then what they hold.
    template <typename ItemAt, typename Use>
    void forEachText(qsizetype count, const ItemAt &itemAt, const Use &use) {
        forEachAhead(
            count,
            [&](qsizetype k) {
                m_texts.prefetch(itemAt(k));
                if (k + Table::prefetchDistance < count)
                    m_texts.prefetchPlace(itemAt(k + Table::prefetchDistance));
            },
            [&](qsizetype k) {
                m_stop.checkEvery(k);
                use(k, m_texts.bytes(itemAt(k)));
                return true;
            });
    }

    // Calls `use(slot)` for slots[0, count), asking for the bytes of those some way
    // ahead meanwhile, until `use` returns false; false then. A run may hold millions
    // of texts: the rounds look whether to stop as they go.
    template <typename Use> bool visit(const Slot *slots, qsizetype count, Use use) {
        return forEachAhead(
            count,
            [&](qsizetype k) { bytescan::prefetchBytes(slots[k].bytes.data() + m_skip, 128); },
            [&](qsizetype k) {
                m_stop.checkEvery(k);
                return use(slots[k]);
            });
    }

    // The records of a round under way. Each depth of the rounds has its own, so that
    // the runs a round leaves open can still be read while later rounds order them.
    RoundRecords &recordsAt(int depth) {
        if (m_levels.size() <= size_t(depth))
            m_levels.resize(size_t(depth) + 1); // a deque: the others stay where they are
        return m_levels[size_t(depth)];
    }

    // Orders by the keys of units from round * 16 on. A round reads each text once for
    // the keys of two windows of units, and sorts by both at once: texts that share a
    // start tie over many units, and a round of one window left most of its runs to
    // the next. Where the keys of a run leave its order open only for want of accents
    // (no text goes on beyond them), later keys would not help: its texts get their
    // full weights at once. A later round first looks for a start its texts share,
    // which reads them all again; the first one's caller has looked.
    void resolveFrom(int round, int depth, Slot *slots, std::uint8_t *same, qsizetype count) {
        if (round > 0 && resolveAfterSharedStart(depth, slots, same, count))
            return;
        resolveByKeys(round, depth, slots, same, count);
    }

    void resolveByKeys(int round, int depth, Slot *slots, std::uint8_t *same, qsizetype count) {
        if (round >= keyRounds) {
            resolveExactly(slots, same, count);
            return;
        }
        RoundRecords &records = recordsAt(depth);
        records.clear();
        const bool keyed = visit(slots, count, [&](const Slot &slot) {
            return addRecord(records, bytesOf(slot), round);
        });
        orderRound(round, depth, slots, same, count, keyed);
    }

    // Adds the record of the text of the next slot, whose bytes from the round's units on
    // are `bytes`; false where an unknown character within the first window leaves the
    // keys unsure.
    bool addRecord(RoundRecords &records, QByteArrayView bytes, int round) {
        return addRoundRecord(records, bytes, m_weights, round, qsizetype(records.size()));
    }

    // Orders a round by the records of its texts, at `depth`, and resolves what they
    // leave open; where they are not `keyed` (an unknown character in a first window),
    // the texts get their full weights instead.
    void orderRound(int round, int depth, Slot *slots, std::uint8_t *same, qsizetype count,
                    bool keyed) {
        // Where the slots' bytes are not looked up yet, the runs left open are noted
        // first and their bytes looked up in one go: each is small and lies anywhere,
        // and one by one they would wait on memory at every text.
        if (!keyed) {
            if (std::exchange(m_bytesLater, false))
                lookUpBytes(slots, {{0, count, true}});
            resolveExactly(slots, same, count);
            return;
        }
        RoundRecords &records = recordsAt(depth);
        radixSort(records.data(), records.size(), keyOfRound);
        placeRound(round, depth, slots, same, count);
    }

    // Puts the slots of a round in the order of its records, sorted, and resolves what
    // they leave open.
    void placeRound(int round, int depth, Slot *slots, std::uint8_t *same, qsizetype count) {
        const bool later = std::exchange(m_bytesLater, false);
        const RoundRecords &records = recordsAt(depth);
        // Slots whose bytes are not looked up yet hold no more than their entries, which
        // the records name themselves: they are written in the pass below. Others are
        // read in no order, and what is read some way ahead is asked for meanwhile.
        if (!later) {
            m_moved.assign(slots, slots + count);
            constexpr qsizetype ahead = 16;
            for (qsizetype k = 0; k < count; ++k) {
                if (k + ahead < count)
                    bytescan::prefetchBytes(&m_moved[size_t(records[size_t(k + ahead)].number())],
                                            1);
                slots[k] = m_moved[size_t(records[size_t(k)].number())];
            }
        }
        // One pass over the records: whether each text equals the one before, and the
        // runs they leave open, resolved once all are found (a run's resolution touches
        // only its own slots and the records of later rounds). Runs of equal weights in
        // both windows are open where a key is flagged. Texts of the same first window
        // with an unknown character in the second are one open run instead: only the
        // collator orders them, as a round of that window alone would.
        std::vector<OpenRun> runs;
        qsizetype runBegin = 0;
        bool flagged = false;
        bool goesOn = false;
        qsizetype firstBegin = 0; // of the texts of the same first window
        size_t firstRuns = 0;     // the runs found before those
        bool pending = false;
        const auto endRun = [&](qsizetype end) {
            if (flagged && end - runBegin > 1)
                runs.push_back({runBegin, end, !goesOn});
        };
        const auto endFirst = [&](qsizetype end) {
            if (pending && end - firstBegin > 1) {
                runs.resize(firstRuns);
                runs.push_back({firstBegin, end, true});
            }
        };
        for (qsizetype k = 0; k < count; ++k) {
            const RoundRecord &r = records[size_t(k)];
            if (later)
                slots[k] = {QByteArrayView(), r.number()};
            bool sameAsBefore = false;
            if (k > 0) {
                const TextRecord &before = records[size_t(k - 1)].key;
                const bool sameFirst = before.high == r.key.high && before.low == r.key.low;
                const bool sameBoth = sameFirst && before.nextHigh == r.key.nextHigh &&
                                      before.nextLow == r.key.nextLow;
                sameAsBefore = sameBoth && before.accents == r.key.accents;
                if (!sameBoth) {
                    endRun(k);
                    runBegin = k;
                    flagged = goesOn = false;
                }
                if (!sameFirst) {
                    endFirst(k);
                    firstBegin = k;
                    firstRuns = runs.size();
                    pending = false;
                }
            }
            same[k] = sameAsBefore;
            flagged = flagged || r.flagged();
            goesOn = goesOn || r.longer();
            pending = pending || r.pending();
        }
        endRun(count);
        endFirst(count);
        if (later)
            lookUpBytes(slots, runs);
        for (const OpenRun &run : runs)
            resolveOpen(round, depth, slots, same, run);
    }

    // A run that a round's keys leave open: `exact` where later keys would not help.
    struct OpenRun {
        qsizetype from;
        qsizetype to;
        bool exact;
    };

    void resolveOpen(int round, int depth, Slot *slots, std::uint8_t *same, const OpenRun &run) {
        const qsizetype n = run.to - run.from;
        if (run.exact)
            resolveExactly(slots + run.from, same + run.from, n);
        else
            resolveFrom(round + 2, depth + 1, slots + run.from, same + run.from, n);
    }

    // Gives the slots of `runs` their texts' bytes.
    void lookUpBytes(Slot *slots, const std::vector<OpenRun> &runs) {
        m_open.clear();
        for (const OpenRun &run : runs) {
            for (qsizetype k = run.from; k < run.to; ++k)
                m_open.push_back(k);
        }
        forEachText(
            qsizetype(m_open.size()), [&](qsizetype k) { return slots[m_open[size_t(k)]].item; },
            [&](qsizetype k, QByteArrayView bytes) { slots[m_open[size_t(k)]].bytes = bytes; });
    }

    // Texts that all start with the same words (a template, a shared heading) are in
    // the order of what follows: the start gives each the same weights, so the rounds
    // of keys and the full weights would walk it again for every text. The cut falls
    // where startCut puts it. True where it ordered the run.
    bool resolveAfterSharedStart(int depth, Slot *slots, std::uint8_t *same, qsizetype count) {
        if (m_weights.accentsFromEnd())
            return false;
        const QByteArrayView first = bytesOf(slots[0]);
        qsizetype shared = first.size();
        visit(slots + 1, count - 1, [&](const Slot &slot) {
            const QByteArrayView bytes = bytesOf(slot);
            shared =
                bytescan::sharedLength(bytes.data(), first.data(), std::min(shared, bytes.size()));
            return shared >= keyUnits;
        });
        return resolveAfterStart(shared, depth, slots, same, count);
    }

    // Orders the run by what follows the first `shared` bytes of its texts, which all
    // of them have alike; true where it could.
    bool resolveAfterStart(qsizetype shared, int depth, Slot *slots, std::uint8_t *same,
                           qsizetype count) {
        const qsizetype cut = startCut(bytesOf(slots[0]), shared, m_weights);
        if (cut == 0)
            return false;
        m_skip += cut;
        resolveFrom(0, depth + 1, slots, same, count);
        m_skip -= cut;
        return true;
    }

    void resolveExactly(Slot *slots, std::uint8_t *same, qsizetype count) {
        m_entries.clear();
        m_pool.clear();
        visit(slots, count, [&](const Slot &slot) {
            add(slot);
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
            return c < 0 || (c == 0 && m_entries[a].slot.item < m_entries[b].slot.item);
        });
        for (qsizetype k = 0; k < count; ++k) {
            Entry &e = m_entries[m_order[size_t(k)]];
            slots[k] = e.slot;
            same[k] = k > 0 && compare(m_entries[m_order[size_t(k - 1)]], e) == 0;
        }
    }

    struct Entry {
        Slot slot;
        QByteArrayView bytes; // those the order depends on
        size_t offset = 0;    // of its primary weights in m_pool, the secondary ones after
        qsizetype units = 0;  // known units: all, or those before the last sure character
        bool complete = true;
        bool secondaryKnown = true;
        bool hasText = false;
        QString text;
    };

    void add(const Slot &slot) {
        Entry e;
        e.slot = slot;
        e.bytes = bytesOf(slot);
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
            shared = bytescan::sharedLength(reinterpret_cast<const char *>(p),
                                            reinterpret_cast<const char *>(first),
                                            std::min(shared, e.units));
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
    const WorkStop &m_stop;
    std::deque<RoundRecords> m_levels; // by depth
    std::vector<Slot> m_slots;
    std::vector<Slot> m_moved;     // a round's slots before it orders them
    RoundRecords m_spare;          // the radix sort's, for the blocks
    std::vector<qsizetype> m_open; // the slots whose bytes lookUpBytes looks up
    bool m_bytesLater = false;     // the slots' bytes are not looked up yet
    std::vector<Entry> m_entries;
    std::vector<std::uint8_t> m_pool;
    qsizetype m_shared = 0; // see sharedUnits
    qsizetype m_skip = 0;   // see bytesOf
    std::vector<std::uint8_t> m_secondary;
    std::vector<std::uint32_t> m_order;
};

} // namespace velmora::textsortparts
