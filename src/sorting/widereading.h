#pragma once

// The primary weights of plain characters read 64 bytes at a time, where the processor
// can (AVX-512 with its byte permutes and compresses): the quicker reading of long
// texts (WeightedChars::primariesOfLong) otherwise reads eight ASCII bytes at a time
// and every other character one by one. Shared by the sort's files; not for use
// elsewhere.

#include <QtGlobal>

#include <cstdint>

namespace velmora::widereading {

// Whether this processor reads that way.
bool available();

// What a reading gives, from the number plainPrimaries returns.
struct Run {
    explicit Run(std::uint32_t packed) : bytes(int(packed & 0xFF)), units(int(packed >> 8)) {}
    // Every byte of the 64 was such a character's.
    bool whole() const { return bytes == 64; }
    int bytes; // read, whole characters
    int units; // weights written
};

// Reads the bytes p[0, min(left, 64)) up to the first character whose weight
// `primaries` does not give: it holds the primary weight of each character of one unit
// that never ends a pair, by code point (ASCII, then U+0080 to U+00FF), 0 for any other.
// Writes the weights of those read to out[0, 64), zeros after them, and returns the
// Run as one number: a structure comes back through memory, and reading it waited on
// its writing. Only where available().
std::uint32_t plainPrimaries(const unsigned char *p, qsizetype left, const std::uint8_t *primaries,
                             std::uint8_t *out);

} // namespace velmora::widereading
