#pragma once

// Where the entries of a sorted order equal the ones before them: a sort the other way
// keeps each such run in its order and puts the runs in reverse.

#include "support/bigblocks.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora {

// For each entry of a sorted order, whether it equals the one before by the sort's
// comparison (the first never does): a bit each.
class EqualRuns {
public:
    EqualRuns() = default;
    explicit EqualRuns(qsizetype count) : m_count(count), m_words(size_t((count + 63) / 64), 0) {}
    // All alike but the first.
    static EqualRuns allAlike(qsizetype count) {
        EqualRuns runs(count);
        std::fill(runs.m_words.begin(), runs.m_words.end(), ~std::uint64_t(0));
        if (count % 64 != 0)
            runs.m_words.back() >>= 64 - count % 64;
        if (count > 0)
            runs.clear(0);
        return runs;
    }

    qsizetype size() const { return m_count; }
    bool operator[](size_t i) const { return (m_words[i / 64] >> (i % 64)) & 1; }
    void set(size_t i) { m_words[i / 64] |= std::uint64_t(1) << (i % 64); }
    void clear(size_t i) { m_words[i / 64] &= ~(std::uint64_t(1) << (i % 64)); }
    // The bits of positions [64 w, 64 w + 64) at once.
    void setWord(size_t w, std::uint64_t bits) { m_words[w] |= bits; }
    friend bool operator==(const EqualRuns &, const EqualRuns &) = default;

private:
    qsizetype m_count = 0;
    std::vector<std::uint64_t> m_words;
};

// Turns a sorted order, whose runs `same` marks, into the other way's: the runs in
// reverse, each keeping its order.
template <typename Flags> void reverseKeepingTies(EntryOrder &rows, const Flags &same) {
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

// The runs of that other order: for each position `at` of it, `put(at, k)` with the
// position k it comes from.
template <typename Flags, typename Put>
EqualRuns turnedRuns(const Flags &same, qsizetype count, const Put &put) {
    EqualRuns out(count);
    qsizetype at = 0;
    for (qsizetype end = count; end > 0;) {
        qsizetype begin = end - 1;
        while (begin > 0 && same[size_t(begin)])
            --begin;
        for (qsizetype k = begin; k < end; ++k, ++at) {
            if (k > begin)
                out.set(size_t(at));
            put(at, k);
        }
        end = begin;
    }
    return out;
}
template <typename Flags> EqualRuns turnedRuns(const Flags &same, qsizetype count) {
    return turnedRuns(same, count, [](qsizetype, qsizetype) {});
}

// Flags of a byte a position, packed.
inline EqualRuns packedRuns(const std::vector<std::uint8_t> &same) {
    const qsizetype count = qsizetype(same.size());
    EqualRuns out(count);
    for (qsizetype w = 0; w * 64 < count; ++w) {
        std::uint64_t bits = 0;
        for (qsizetype i = w * 64, end = std::min(count, i + 64); i < end; ++i)
            bits |= std::uint64_t(same[size_t(i)] != 0) << (i % 64);
        out.setWord(size_t(w), w == 0 ? bits & ~std::uint64_t(1) : bits);
    }
    return out;
}

} // namespace velmora
