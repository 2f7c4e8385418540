#pragma once

// Long starts that many texts of a column share (a template, a heading), found from a
// sample before the column is read: the first reading keys each such text by what
// follows its start, so that the texts of a start are ordered without being read
// again. Shared by the sort's files; not for use elsewhere.

#include "runresolver.h"
#include "textkeys.h"

#include "support/bytescan.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

namespace velmora::textsortparts {

class SharedStarts {
public:
    // Shorter starts are walked quickly enough by the keys.
    static constexpr qsizetype shortestCut = 48;
    static constexpr qsizetype samples = 1024;
    static constexpr qsizetype countedSamples = 8192;
    // A start is worth its keys where at least this many of the samples have it.
    static constexpr qsizetype fewestSamples = 16;
    static constexpr int mostStarts = 32;

    SharedStarts() = default;

    // The starts of the texts, judged from a sample; none for fewer texts than the
    // sample, or where accents count from the end (see startCut).
    template <typename Texts>
    SharedStarts(const Texts &texts, const CollationWeights &weights, const RecordShape &shape) {
        const qsizetype n = texts.size();
        if (n < 4 * samples || weights.accentsFromEnd())
            return;
        m_weights = &weights;
        std::vector<QByteArrayView> sample;
        sample.reserve(samples);
        for (qsizetype k = 0; k < samples; ++k) {
            const QByteArrayView bytes = texts.bytes(k * (n / samples));
            if (bytes.size() > shortestCut)
                sample.push_back(bytes);
        }
        std::sort(sample.begin(), sample.end());
        for (size_t i = 0; i < sample.size();) {
            // The texts after sample[i] that share a long start with it, in byte order.
            size_t j = i + 1;
            qsizetype shared = sample[i].size();
            for (; j < sample.size(); ++j) {
                const qsizetype s = bytescan::sharedLength(sample[j].data(), sample[i].data(),
                                                           std::min(shared, sample[j].size()));
                if (s <= shortestCut)
                    break;
                shared = s;
            }
            if (qsizetype(j - i) >= fewestSamples)
                add(sample[i], cutOf(&sample[i], j - i, shared, weights), weights, shape);
            i = j;
        }
        dropAlike();
        for (size_t s = 0; s < m_starts.size(); ++s) {
            Slot &slot = m_slots[slotOf(m_starts[s].bytes)];
            slot = slot == empty ? std::uint8_t(s) : ambiguous;
        }
        // A denser sample for how many texts each start has where: the first reading
        // makes room for as many, and moving records that outgrow theirs is dear.
        m_step = std::max<qsizetype>(1, n / countedSamples);
        for (qsizetype row = 0; row < n && !m_starts.empty(); row += m_step) {
            if (const int s = startOf(texts.bytes(row)); s >= 0)
                m_starts[size_t(s)].sampled.push_back(row);
        }
    }

    int count() const { return int(m_starts.size()); }
    qsizetype cut(int s) const { return m_starts[size_t(s)].bytes.size(); }
    // The record of the first weights of start `s`'s texts, as an entry's record holds
    // them, with entry 0: no two starts have the same.
    const EntryRecord &record(int s) const { return m_starts[size_t(s)].record; }
    // How many of the texts of [begin, end) the sample gives start `s`: by its samples
    // there, not by its share of the whole, which a column sorted by these texts
    // gathers in one place.
    qsizetype expected(int s, qsizetype begin, qsizetype end) const {
        const std::vector<qsizetype> &sampled = m_starts[size_t(s)].sampled;
        const auto first = std::lower_bound(sampled.begin(), sampled.end(), begin);
        return qsizetype(std::lower_bound(first, sampled.end(), end) - first) * m_step;
    }

    // The start a text begins with, or -1. Its cut must be followed by a character
    // that combines with none before it (see opensFreely), or be the text's end.
    int startOf(QByteArrayView bytes) const {
        if (m_starts.empty() || bytes.size() < shortestCut)
            return -1;
        const Slot slot = m_slots[slotOf(bytes)];
        if (slot == empty)
            return -1;
        if (slot != ambiguous)
            return begins(bytes, slot) ? int(slot) : -1;
        for (int s = 0; s < count(); ++s) {
            if (begins(bytes, s))
                return s;
        }
        return -1;
    }

    // The start whose record has the weights of `r`, or -1.
    int withWeights(const EntryRecord &r, const RecordShape &shape) const {
        for (int s = 0; s < count(); ++s) {
            if (shape.sameWeights(r, record(s)))
                return s;
        }
        return -1;
    }

private:
    struct Start {
        QByteArrayView bytes; // up to the cut
        EntryRecord record;
        std::vector<qsizetype> sampled; // the sample's texts that have it, rising
    };
    using Slot = std::uint8_t;
    static constexpr Slot empty = 0xFF;
    static constexpr Slot ambiguous = 0xFE;

    // Where the sample's `count` texts of one start, which share their first `shared`
    // bytes, are cut: right after those where they end with a space and every text
    // goes on freely, so that the keys start with what tells the texts apart, not with
    // the start's last word again; else where startCut puts it.
    static qsizetype cutOf(const QByteArrayView *texts, size_t count, qsizetype shared,
                           const CollationWeights &weights) {
        const QByteArrayView first = texts[0];
        const bool afterSpace = shared > 0 && first[shared - 1] == ' ';
        if (afterSpace && std::all_of(texts, texts + count, [&](QByteArrayView text) {
                return opensFreely(text.sliced(shared), weights);
            }))
            return shared;
        return startCut(first, shared, weights);
    }

    // Keeps a start where its texts' first key is the same whatever follows it: the
    // reading of the key stops within the start, and knows every character on the way.
    void add(QByteArrayView first, qsizetype cut, const CollationWeights &weights,
             const RecordShape &shape) {
        if (cut < shortestCut || int(m_starts.size()) == mostStarts)
            return;
        qsizetype read = 0;
        const TextKey key = readWindowKeys<1>(first.first(cut), weights, 0, &read)[0];
        if (read >= cut || key.pendingAt >= 0)
            return;
        m_starts.push_back({first.first(cut), shape.record(key.high, key.low, 0), {}});
    }

    // Starts whose texts have the same first weights would share a run of records:
    // those go the common way.
    void dropAlike() {
        std::vector<Start> kept;
        for (const Start &a : m_starts) {
            const auto alike = [&](const Start &b) {
                return &a != &b && a.record.high == b.record.high && a.record.low == b.record.low;
            };
            if (std::none_of(m_starts.begin(), m_starts.end(), alike))
                kept.push_back(a);
        }
        m_starts = std::move(kept);
    }

    // By the first bytes every start has: starts that begin with the same words (a
    // form's first line, a heading) would share the slot of their first eight, and
    // each of their texts would be compared with several. Every text that may have a
    // start is hashed, so the words' products are made side by side.
    static size_t slotOf(QByteArrayView bytes) {
        std::array<std::uint64_t, shortestCut / 8> words;
        std::memcpy(words.data(), bytes.data(), sizeof words);
        return size_t(bytescan::hashWords(words) >> 56);
    }

    bool begins(QByteArrayView bytes, int s) const {
        const QByteArrayView start = m_starts[size_t(s)].bytes;
        const qsizetype cut = start.size();
        return bytes.size() >= cut && std::memcmp(bytes.data(), start.data(), size_t(cut)) == 0 &&
               opensFreely(bytes.sliced(cut), *m_weights);
    }

    const CollationWeights *m_weights = nullptr;
    qsizetype m_step = 0; // texts between two samples
    std::vector<Start> m_starts;
    std::array<Slot, 256> m_slots = [] {
        std::array<Slot, 256> slots;
        slots.fill(empty);
        return slots;
    }();
};

} // namespace velmora::textsortparts
