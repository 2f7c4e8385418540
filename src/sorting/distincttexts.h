#pragma once

// The distinct texts of a column, and whether it has few enough of them for a sort of
// those to pay. Shared by the sort's files; not for use elsewhere.

#include "textkeys.h"

#include "support/workstop.h"

#include <QByteArrayView>
#include <QHashFunctions>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

namespace velmora::textsortparts {

inline std::uint64_t hashOf(QByteArrayView bytes) {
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
inline constexpr qsizetype distinctMinimum = 4096;
// Sorting the distinct texts pays well while each is held by many entries on average.
inline constexpr qsizetype entriesPerDistinct = 16;

// Judges from a sample whether the column holds few enough distinct texts: few texts
// seen only once (their share estimates the share of entries with rare texts), and
// few by Chao's estimate: the distinct texts of the sample plus f1 * f1 / (2 * f2)
// unseen ones, where f1 texts were seen once and f2 twice.
inline bool fewDistinctTexts(const ColumnTexts &texts) {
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

} // namespace velmora::textsortparts
