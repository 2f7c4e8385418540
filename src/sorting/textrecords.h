#pragma once

// The records a text sort moves, ordered as the texts are by their first collation
// units, and the radix sort that orders them. Shared by the sort's files; not for use
// elsewhere.

#include "support/bigblocks.h"
#include "support/bytescan.h"
#include "support/workstop.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace velmora::textsortparts {

// Primary weights a key holds: most texts differ within their first sixteen letters.
inline constexpr int keyUnits = 16;
inline constexpr std::uint32_t flaggedBit = 0x80000000u;
// Entries beyond this (there is no room for their number in a key) go the slow way.
inline constexpr qsizetype maxKeyedRow = 0x1FFFFFFF;

// The key of one text over two windows of sixteen units in a row, for the rounds that
// resolve runs of equal weights. Ordered by (high, low): the primary weights of the
// first window, zero after the text's end; then (nextHigh, nextLow), those of the
// second; then `accents`: up to two units with an accent among all the text's units up
// to the second window's end, as (255 - position, secondary weight), the first in the
// upper half, where positions count from where the collator starts comparing accents
// (the text's start, or its end in Canadian French). An accent nearer that start sorts
// later, as a text with the plain letter there is less.
struct TextRecord {
    std::uint64_t high;
    std::uint64_t low;
    std::uint64_t nextHigh;
    std::uint64_t nextLow;
    std::uint32_t accents;
    std::uint32_t rowAndFlag; // the flag marks keys that do not settle the order
    static constexpr int keyBytes = 36;
};
static_assert(sizeof(TextRecord) == 40);

inline bool operator<(const TextRecord &a, const TextRecord &b) {
    if (a.high != b.high)
        return a.high < b.high;
    if (a.low != b.low)
        return a.low < b.low;
    if (a.nextHigh != b.nextHigh)
        return a.nextHigh < b.nextHigh;
    if (a.nextLow != b.nextLow)
        return a.nextLow < b.nextLow;
    if (a.accents != b.accents)
        return a.accents < b.accents;
    return a.rowAndFlag < b.rowAndFlag;
}

// Whether two records hold the same weights in both windows.
inline bool sameWeights(const TextRecord &a, const TextRecord &b) {
    return a.high == b.high && a.low == b.low && a.nextHigh == b.nextHigh && a.nextLow == b.nextLow;
}

// Byte `d` of a record's key, from the first: 0 to 31 in the four words of weights,
// 32 to 35 in `accents`.
inline unsigned keyByte(const TextRecord &r, int d) {
    // The same `d` for every record of a pass: the branches go the same way.
    if (d >= 32)
        return unsigned(r.accents >> (280 - 8 * d)) & 0xFF;
    const std::uint64_t word =
        d < 16 ? (d < 8 ? r.high : r.low) : (d < 24 ? r.nextHigh : r.nextLow);
    return unsigned(word >> (56 - 8 * (d % 8))) & 0xFF;
}

// The record of an entry in the sort of a whole column: the first primary weights of
// its key, as many as fit beside the entry's number in sixteen bytes (13 for up to 16
// million entries), read as one 128-bit number. Its order is that of the weights,
// then of the entries, and no two are equal. Accents and texts that go on beyond
// these weights are flagged beside the records (RecordShape::flag), for the runs of
// equal weights to be resolved.
struct EntryRecord {
    std::uint64_t high;
    std::uint64_t low; // more weights, then the entry in the lowest bits
    static constexpr int keyBytes = 16;
};
static_assert(sizeof(EntryRecord) == 16);

inline bool operator<(const EntryRecord &a, const EntryRecord &b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

inline unsigned keyByte(const EntryRecord &r, int d) {
    return unsigned((d < 8 ? r.high >> (56 - 8 * d) : r.low >> (120 - 8 * d)) & 0xFF);
}

// How the entry records of one sort of `entries` entries are laid out, and the flags
// beside them: a bit for each entry, set where its record does not settle its order
// among equal weights. Two threads may flag entries at once where their ranges start
// at a multiple of 64 (see flagRangeStart).
class RecordShape {
public:
    explicit RecordShape(qsizetype entries)
        : m_units(std::min(keyUnits, (128 - rowBits(entries)) / 8)),
          m_unitMask(~std::uint64_t(0) << (128 - 8 * m_units)),
          m_flags(static_cast<size_t>((std::min(entries, maxKeyedRow) + 64) / 64)) {}

    int units() const { return m_units; }
    // The record of a key's first sixteen weights (`high`, `low`), of entry `row`.
    EntryRecord record(std::uint64_t high, std::uint64_t low, std::uint32_t row) const {
        return {high, (low & m_unitMask) | row};
    }
    // Whether weights of `low` lie beyond those a record holds.
    bool cuts(std::uint64_t low) const { return (low & ~m_unitMask) != 0; }
    std::uint32_t rowOf(const EntryRecord &r) const { return std::uint32_t(r.low & ~m_unitMask); }
    bool sameWeights(const EntryRecord &a, const EntryRecord &b) const {
        return a.high == b.high && ((a.low ^ b.low) & m_unitMask) == 0;
    }
    void flag(qsizetype row) { m_flags[size_t(row / 64)] |= std::uint64_t(1) << (row % 64); }
    // Asks for the flag of an entry that is about to be flagged, out of entry order.
    void askFlag(qsizetype row) const {
        if (size_t(row / 64) < m_flags.size())
            bytescan::prefetchForWrite(&m_flags[size_t(row / 64)]);
    }
    bool flagged(std::uint32_t row) const { return (m_flags[row / 64] >> (row % 64)) & 1; }

private:
    // The bits that number the entries, below the weights.
    static int rowBits(qsizetype entries) {
        return std::max(1, int(std::bit_width(
                               std::uint64_t(std::clamp<qsizetype>(entries - 1, 0, maxKeyedRow)))));
    }

    int m_units;
    std::uint64_t m_unitMask; // the bits of `low` that hold weights
    BigVector<std::uint64_t> m_flags;
};

// Where the second of two threads that flag entries starts: near the middle, on a word
// of flags of its own.
inline qsizetype flagRangeStart(qsizetype entries) {
    return (entries / 2) & ~qsizetype(63);
}

// The bits in which two keys differ, word by word of their bytes.
inline std::array<std::uint64_t, 5> keyDifference(const TextRecord &a, const TextRecord &b) {
    return {a.high ^ b.high, a.low ^ b.low, a.nextHigh ^ b.nextHigh, a.nextLow ^ b.nextLow,
            std::uint64_t(a.accents ^ b.accents) << 32};
}
inline std::array<std::uint64_t, 2> keyDifference(const EntryRecord &a, const EntryRecord &b) {
    return {a.high ^ b.high, a.low ^ b.low};
}

// The eight key bytes from byte `d` on, the first highest, as one number (zeros past
// the key's end).
inline std::uint64_t keyWordAt(const TextRecord &r, int d) {
    const std::array<std::uint64_t, 5> words = {r.high, r.low, r.nextHigh, r.nextLow,
                                                std::uint64_t(r.accents) << 32};
    const size_t w = size_t(d / 8);
    const int shift = 8 * (d % 8);
    if (w >= words.size())
        return 0;
    const std::uint64_t next = w + 1 < words.size() ? words[w + 1] : 0;
    return shift == 0 ? words[w] : (words[w] << shift) | (next >> (64 - shift));
}

// The first key byte in which keys differ whose differences from one of them, word
// by word, are or-ed into `any`; or one past every byte where none does.
template <typename Difference> int splittingByte(const Difference &any) {
    for (size_t w = 0; w < any.size(); ++w) {
        if (any[w] != 0)
            return int(8 * w) + std::countl_zero(any[w]) / 8;
    }
    return int(8 * any.size());
}

// The first key byte in which some of records[0, n) differ, or one past every byte
// where none does.
template <typename Record, typename KeyOf>
int firstSplittingByte(const Record *records, size_t n, const KeyOf &keyOf) {
    decltype(keyDifference(keyOf(records[0]), keyOf(records[0]))) any{};
    for (size_t i = 1; i < n; ++i) {
        const auto d = keyDifference(keyOf(records[i]), keyOf(records[0]));
        for (size_t w = 0; w < any.size(); ++w)
            any[w] |= d[w];
    }
    return splittingByte(any);
}

// Records this many or fewer are sorted through a spare array, those above in place.
inline constexpr size_t spareRecordBytes = size_t(8) << 20;
// A bucket of this many records or fewer is sorted by comparison.
inline constexpr size_t fewRecords = 64;

// The buckets of records by one byte of their keys: how many each holds, where each
// starts, and the first and the last that hold any. Weights take few of the bytes'
// values, and small buckets go by fast: those outside are not looked at.
struct Buckets {
    std::array<size_t, 256> counts{};
    std::array<size_t, 257> start{};
    unsigned lo = 0;
    unsigned hi = 255;
};

// Counts records[0, n), whose keys agree on their first `d` bytes, into buckets by
// byte `d`. Where all share it, and often more (a word, a start many texts have), one
// pass finds the next byte that splits them: `d` moves there, or to the keys' end, and
// the answer is false.
template <typename Record, typename KeyOf>
bool countBuckets(const Record *records, size_t n, const KeyOf &keyOf, int &d, Buckets &buckets) {
    constexpr int keyBytes = std::remove_cvref_t<decltype(keyOf(records[0]))>::keyBytes;
    buckets.counts.fill(0);
    for (size_t i = 0; i < n; ++i)
        ++buckets.counts[keyByte(keyOf(records[i]), d)];
    if (buckets.counts[keyByte(keyOf(records[0]), d)] == n) {
        d = std::max(d + 1, std::min(keyBytes, firstSplittingByte(records, n, keyOf)));
        return false;
    }
    while (buckets.counts[buckets.lo] == 0)
        ++buckets.lo;
    while (buckets.counts[buckets.hi] == 0)
        --buckets.hi;
    buckets.start[buckets.lo] = 0;
    for (unsigned b = buckets.lo; b <= buckets.hi; ++b)
        buckets.start[b + 1] = buckets.start[b] + buckets.counts[b];
    return true;
}

// What sortFew sorts in place of a record: eight key bytes and where the record is.
struct KeyedIndex {
    std::uint64_t word;
    std::uint32_t index;
};

// Whether sortFew pays for records of this type: those no larger than its pairs sort
// as fast by themselves.
template <typename Record>
inline constexpr bool sortsFewByWords = sizeof(Record) > sizeof(KeyedIndex);

// Sorts from[0, n) of at most fewRecords, whose keys agree on their first `d` bytes,
// into `to` (room for n), or back into `from` where `endInFrom`: by the eight key
// bytes from `d` on, then, where those tie, by the whole record. A comparison of
// whole records would pass over the bytes they share again and again, and moving
// records while they are sorted costs more than moving each once.
template <typename Record, typename KeyOf>
void sortFew(Record *from, Record *to, size_t n, const KeyOf &keyOf, int d, bool endInFrom) {
    // Left unset: a constructor that zeroed them would do so at every call, and most
    // calls sort a handful.
    std::array<KeyedIndex, fewRecords> order;
    for (size_t i = 0; i < n; ++i)
        order[i] = {keyWordAt(keyOf(from[i]), d), std::uint32_t(i)};
    std::sort(order.begin(), order.begin() + qsizetype(n),
              [&](const KeyedIndex &a, const KeyedIndex &b) {
                  return a.word != b.word ? a.word < b.word : from[a.index] < from[b.index];
              });
    std::array<Record, fewRecords> sorted;
    Record *out = endInFrom ? sorted.data() : to;
    for (size_t i = 0; i < n; ++i)
        out[i] = from[order[i].index];
    if (endInFrom)
        std::copy(out, out + n, from);
}

// Sorts the records of a bucket no pass splits further (few, or alike to the keys'
// end, then ordered by their entries) into `to`, or in `from` where `endInFrom`.
template <typename Record, typename KeyOf>
void sortLast(Record *from, Record *to, size_t n, const KeyOf &keyOf, int d, bool endInFrom) {
    if constexpr (sortsFewByWords<Record>) {
        if (n <= fewRecords) {
            sortFew(from, to, n, keyOf, d, endInFrom);
            return;
        }
    }
    if (!endInFrom) {
        std::copy(from, from + n, to);
        from = to;
    }
    std::sort(from, from + n);
}

// Sorts from[0, n), whose keys agree on their first `d` bytes, bucket by bucket on the
// next byte, moving them between `from` and `to` (room for n more): a pass reads them
// in order and writes each to its bucket, at the speed of memory, where swaps in
// place wait on one another. The sorted records end in `from` where `endInFrom`, in
// `to` otherwise.
template <typename Record, typename KeyOf>
void moveSort(Record *from, Record *to, size_t n, const KeyOf &keyOf, int d, bool endInFrom) {
    constexpr int keyBytes = std::remove_cvref_t<decltype(keyOf(from[0]))>::keyBytes;
    while (n > fewRecords && d < keyBytes) {
        Buckets buckets;
        if (!countBuckets(from, n, keyOf, d, buckets))
            continue;
        std::array<size_t, 256> next;
        // How the records of each bucket differ from its first: texts share words, and
        // a bucket's own sort starts at the first byte that splits it, where a count of
        // each byte they share would be a pass of its own.
        using Difference = decltype(keyDifference(keyOf(from[0]), keyOf(from[0])));
        std::array<Difference, 256> differences;
        for (unsigned b = buckets.lo; b <= buckets.hi; ++b) {
            next[b] = buckets.start[b];
            differences[b] = {};
        }
        for (size_t i = 0; i < n; ++i) {
            const unsigned b = keyByte(keyOf(from[i]), d);
            to[next[b]++] = from[i];
            const Difference difference =
                keyDifference(keyOf(from[i]), keyOf(to[buckets.start[b]]));
            for (size_t w = 0; w < difference.size(); ++w)
                differences[b][w] |= difference[w];
        }
        // The buckets are in `to` now: where the records must end is the other array
        // of each bucket's own sort.
        for (unsigned b = buckets.lo; b <= buckets.hi; ++b) {
            if (const size_t count = buckets.counts[b]; count > 0) {
                const size_t at = buckets.start[b];
                const int split =
                    std::max(d + 1, std::min(keyBytes, splittingByte(differences[b])));
                moveSort(to + at, from + at, count, keyOf, split, !endInFrom);
            }
        }
        return;
    }
    sortLast(from, to, n, keyOf, d, endInFrom);
}

// Sorts records whose keys agree on their first `d` bytes in place, bucket by bucket
// on the next byte, those buckets that fit the spare array through it.
template <typename Record, typename KeyOf>
void swapSort(Record *records, size_t n, const KeyOf &keyOf, int d, const WorkStop *stop,
              BigVector<Record> &spare) {
    constexpr int keyBytes = std::remove_cvref_t<decltype(keyOf(records[0]))>::keyBytes;
    if (n > fewRecords && n <= spareRecordBytes / sizeof(Record)) {
        spare.resize(std::max(spare.size(), n));
        moveSort(records, spare.data(), n, keyOf, d, true);
        return;
    }
    while (n > fewRecords && d < keyBytes) {
        Buckets buckets;
        if (!countBuckets(records, n, keyOf, d, buckets))
            continue;
        const auto &start = buckets.start;
        std::array<size_t, 256> next;
        std::copy(start.begin() + buckets.lo, start.begin() + buckets.hi + 1,
                  next.begin() + buckets.lo);
        // Every record moves into the bucket of its byte, once: the one it displaces is
        // carried on to its own bucket, and so on until one belongs where the first
        // was taken from. Swapped through that place instead, each step wrote it and
        // read it back.
        for (unsigned b = buckets.lo; b <= buckets.hi; ++b) {
            while (next[b] < start[b + 1]) {
                Record carried = records[next[b]];
                for (unsigned byte = keyByte(keyOf(carried), d); byte != b;
                     byte = keyByte(keyOf(carried), d))
                    std::swap(carried, records[next[byte]++]);
                records[next[b]++] = carried;
            }
        }
        for (unsigned b = buckets.lo; b <= buckets.hi; ++b) {
            if (stop)
                stop->check();
            swapSort(records + start[b], buckets.counts[b], keyOf, d + 1, stop, spare);
        }
        return;
    }
    sortLast(records, records, n, keyOf, d, true);
}

// Sorts records whose keys agree on their first `d` bytes: a radix sort from the first
// byte, in place where the buckets are large, through a spare array where they fit it,
// the small ones by comparison. `keyOf` gives a record's TextRecord, by which it
// orders. With `stop`, looks whether to stop before each bucket sorted in place.
template <typename Record, typename KeyOf = std::identity>
void radixSort(Record *records, size_t n, const KeyOf &keyOf = {}, int d = 0,
               const WorkStop *stop = nullptr) {
    BigVector<Record> spare;
    swapSort(records, n, keyOf, d, stop, spare);
}

// Sorts the records of `parts`, pointers to arrays of them, together into `to` (room
// for all), as radixSort would sort them in one array: the first pass reads each part
// where it is, so that they need no copy into one array of their own, and moves each
// record once where a pass in place swaps it. With `stop`, looks whether to stop before
// each bucket.
template <typename Parts, typename Record, typename KeyOf>
void radixSortInto(const Parts &parts, Record *to, const KeyOf &keyOf, const WorkStop *stop,
                   BigVector<Record> &spare) {
    std::array<size_t, 256> counts{};
    for (const auto *part : parts) {
        for (const Record &r : *part)
            ++counts[keyByte(keyOf(r), 0)];
    }
    std::array<size_t, 256> next;
    size_t at = 0;
    for (size_t b = 0; b < counts.size(); ++b) {
        next[b] = at;
        at += counts[b];
    }
    for (const auto *part : parts) {
        for (const Record &r : *part)
            to[next[keyByte(keyOf(r), 0)]++] = r;
    }
    at = 0;
    for (size_t b = 0; b < counts.size(); ++b) {
        if (counts[b] > 1) {
            if (stop)
                stop->check();
            swapSort(to + at, counts[b], keyOf, 1, stop, spare);
        }
        at += counts[b];
    }
}

} // namespace velmora::textsortparts
