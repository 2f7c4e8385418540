#pragma once

// The primary weights of the characters of Windows-1252 read 64 bytes at a time, where
// the processor can (AVX-512 with its byte permutes and compresses): the quicker
// reading of long texts (WeightedChars::primariesOfLong) otherwise reads eight ASCII
// bytes at a time and every other character one by one. Shared by the sort's files;
// not for use elsewhere.

#include <QtGlobal>

#include <array>
#include <cstdint>

namespace velmora::widereading {

// Whether this processor reads that way.
bool available();

// The primary weights the reading looks up, by the last byte of a character: of each
// character of one unit, or of two units and two bytes, that never ends a pair. Of a
// character of two units, `last` holds the last one's weight, `before` the first's;
// `before` holds 0 for a character of one unit, `last` 0 for any character the
// reading stops at.
struct Tables {
    // ASCII, then U+0080 to U+00FF.
    std::array<std::uint8_t, 256> last{};
    std::array<std::uint8_t, 128> latinBefore{}; // U+0080 to U+00FF
    // U+0140 to U+017F (Windows-1252's Œ, Š, Ÿ, Ž among them).
    std::array<std::uint8_t, 64> extendedLast{};
    std::array<std::uint8_t, 64> extendedBefore{};
    // U+2000 to U+203F, then U+2080 to U+20BF (quotes, dashes, the euro).
    std::array<std::uint8_t, 128> punctuationLast{};
};

// What a reading gives, from the number plainPrimaries returns.
struct Run {
    explicit Run(std::uint32_t packed)
        : bytes(int(packed & 0xFF)), units(int((packed >> 8) & 0xFF)),
          lastUnits(int(packed >> 16)) {}
    // Every byte of the 64 was such a character's.
    bool whole() const { return bytes == 64; }
    int bytes;     // read, whole characters
    int units;     // weights written
    int lastUnits; // of them, the last character's
};

// Reads the bytes p[0, min(left, 64)) up to the first character the tables give no
// weight for. Writes the weights of those read to out[0, 64), zeros after them, and
// returns the Run as one number: a structure comes back through memory, and reading
// it waited on its writing. Only where available().
std::uint32_t plainPrimaries(const unsigned char *p, qsizetype left, const Tables &tables,
                             std::uint8_t *out);

} // namespace velmora::widereading
