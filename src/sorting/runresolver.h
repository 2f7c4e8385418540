#pragma once

// Exact order inside runs of texts whose keys tie. Shared by the sort's files; not
// for use elsewhere.

#include "textkeys.h"

#include "support/bytescan.h"
#include "support/workstop.h"

#include <QCollator>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::textsortparts {

// Puts the texts of one run of equal primary keys in their exact order: by the keys of
// their next sixteen units, and so on for runs that still tie; after a few rounds, or
// where a text holds an unknown character, each text gets its full weights and the
// collator decides where they stop or leave the accents open. Texts that start with
// the same bytes are ordered by what follows them.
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
        m_slots.resize(size_t(count));
        QByteArrayView first;
        qsizetype shared = 0;
        forEachAhead(
            count,
            [&](qsizetype k) {
                m_texts.prefetch(items[k]);
                if (k + Table::prefetchDistance < count)
                    m_texts.prefetchPlace(items[k + Table::prefetchDistance]);
            },
            [&](qsizetype k) {
                const QByteArrayView bytes = m_texts.bytes(items[k]);
                m_slots[size_t(k)] = {bytes, items[k]};
                if (k == 0) {
                    first = bytes;
                    shared = bytes.size();
                } else if (shared >= keyUnits) {
                    shared = bytescan::sharedLength(bytes.data(), first.data(),
                                                    std::min(shared, bytes.size()));
                }
                return true;
            });
        if (!resolveAfterStart(shared, 0, m_slots.data(), same, count))
            resolveByKeys(0, 0, m_slots.data(), same, count);
        for (qsizetype k = 0; k < count; ++k)
            items[k] = m_slots[size_t(k)].item;
    }

private:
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

    struct RoundRecord {
        TextRecord key; // ordered by the key, then by the entry
        std::uint32_t slot;
        bool longer; // the text goes on beyond the round's units
        bool operator<(const RoundRecord &other) const { return key < other.key; }
    };

    // What a round under way holds. Each depth of the rounds has its own, so that the
    // runs a round leaves open can still be read while later rounds order them.
    struct Level {
        std::vector<RoundRecord> records;
        // Each text's key of the next round: by its slot as the round makes them, then
        // in the round's order.
        std::vector<TextKey> next;
    };

    // The keys of the next round that a round made along with its own, for a run of
    // its texts, in their order.
    struct GivenKeys {
        const TextKey *keys = nullptr;
    };

    Level &levelAt(int depth) {
        if (m_levels.size() <= size_t(depth))
            m_levels.resize(size_t(depth) + 1); // a deque: the others stay where they are
        return m_levels[size_t(depth)];
    }

    // Orders by the keys of units from round * 16 on. Where the keys of a run leave
    // its order open only for want of accents (no text goes on beyond them), later
    // keys would not help: its texts get their full weights at once. Keys already
    // made go first: looking for a start the texts share reads them all again.
    void resolveFrom(int round, int depth, Slot *slots, std::uint8_t *same, qsizetype count,
                     GivenKeys given = {}) {
        if (round > 0 && !given.keys && resolveAfterSharedStart(depth, slots, same, count))
            return;
        resolveByKeys(round, depth, slots, same, count, given);
    }

    void resolveByKeys(int round, int depth, Slot *slots, std::uint8_t *same, qsizetype count,
                       GivenKeys given = {}) {
        if (round >= keyRounds) {
            resolveExactly(slots, same, count);
            return;
        }
        Level &level = levelAt(depth);
        std::vector<RoundRecord> &records = level.records;
        records.clear();
        level.next.clear();
        // Most runs a round leaves open need the next round too: its keys come from the
        // same reading of the texts, which lie far apart.
        const bool twoRounds = !given.keys && round + 1 < keyRounds;
        std::uint32_t next = 0;
        const auto add = [&](const TextKey &key, qsizetype item) {
            records.push_back({{key.high, key.low, key.accents,
                                std::uint32_t(item) | (key.flagged ? flaggedBit : 0)},
                               next++,
                               key.longer});
            return key.pendingAt < 0;
        };
        bool keyed = true;
        if (given.keys) {
            for (qsizetype k = 0; k < count && keyed; ++k)
                keyed = add(given.keys[k], slots[k].item);
        } else {
            keyed = visit(slots, count, [&](const Slot &slot) {
                if (!twoRounds)
                    return add(makeKey(bytesOf(slot), m_weights, round * keyUnits), slot.item);
                const auto [key, after] = makeKeys(bytesOf(slot), m_weights, round * keyUnits);
                level.next.push_back(after);
                return add(key, slot.item);
            });
        }
        if (!keyed) {
            resolveExactly(slots, same, count);
            return;
        }
        radixSort(records.data(), records.size(),
                  [](const RoundRecord &r) -> const TextRecord & { return r.key; });
        // The slots, and the next round's keys, go in the round's order. They are read
        // in no order: what is read some way ahead is asked for meanwhile.
        m_moved.assign(slots, slots + count);
        if (twoRounds)
            m_movedNext.resize(size_t(count));
        constexpr qsizetype ahead = 16;
        for (qsizetype k = 0; k < count; ++k) {
            if (k + ahead < count) {
                const std::uint32_t later = records[size_t(k + ahead)].slot;
                bytescan::prefetchBytes(&m_moved[later], 1);
                if (twoRounds)
                    bytescan::prefetchBytes(&level.next[later], 1);
            }
            const TextRecord &r = records[size_t(k)].key;
            slots[k] = m_moved[records[size_t(k)].slot];
            if (twoRounds)
                m_movedNext[size_t(k)] = level.next[records[size_t(k)].slot];
            const TextRecord *before = k > 0 ? &records[size_t(k - 1)].key : nullptr;
            same[k] = before && before->high == r.high && before->low == r.low &&
                      before->accents == r.accents;
        }
        if (twoRounds)
            level.next.swap(m_movedNext);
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
                if (goesOn) {
                    const GivenKeys keys =
                        twoRounds ? GivenKeys{level.next.data() + begin} : GivenKeys{};
                    resolveFrom(round + 1, depth + 1, slots + begin, same + begin, end - begin,
                                keys);
                } else {
                    resolveExactly(slots + begin, same + begin, end - begin);
                }
            }
            begin = end;
        }
    }

    // Texts that all start with the same words (a template, a shared heading) are in
    // the order of what follows: the start gives each the same weights, so the rounds
    // of keys and the full weights would walk it again for every text. The cut falls
    // after a space and before an ASCII character, where no two characters combine
    // into one collation unit. Not where accents count from the end: there the start's
    // accents come after the rest's. True where it ordered the run.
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
        if (m_weights.accentsFromEnd())
            return false;
        const QByteArrayView first = bytesOf(slots[0]);
        qsizetype cut = shared - 1;
        while (cut >= keyUnits && !(first[cut - 1] == ' ' && uchar(first[cut]) < 0x80))
            --cut;
        if (cut < keyUnits)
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
    std::deque<Level> m_levels; // by depth
    std::vector<Slot> m_slots;
    std::vector<Slot> m_moved;        // a round's slots before it orders them
    std::vector<TextKey> m_movedNext; // and its next keys
    std::vector<Entry> m_entries;
    std::vector<std::uint8_t> m_pool;
    qsizetype m_shared = 0; // see sharedUnits
    qsizetype m_skip = 0;   // see bytesOf
    std::vector<std::uint8_t> m_secondary;
    std::vector<std::uint32_t> m_order;
};

// Turns an ascending order into the descending one in which equal texts keep their
// ascending order. same[i] tells whether entry i equals entry i - 1.
inline void reverseKeepingTies(std::vector<qsizetype> &rows,
                               const std::vector<std::uint8_t> &same) {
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

} // namespace velmora::textsortparts
