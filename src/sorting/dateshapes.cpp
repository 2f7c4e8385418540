// The shapes a date reader remembers the locale's formats by: a text's bytes with
// every digit as 0, made eight bytes a step.

#include "sortkeys.h"

#include <QtEndian>

#include <algorithm>

namespace velmora::sortkeys {

DateReader::ShapeBytes DateReader::shapeOf(QByteArrayView text) {
    ShapeBytes out;
    if (text.isEmpty() || text.size() > ShapeBytes::maxLength)
        return out;
    const char *bytes = text.data();
    const qsizetype size = text.size();
    // The word of bytes [at, at + 8), zeros past the end, read with no byte outside
    // the text and, where it has eight, no branch on its length, which changes from
    // text to text; a copy to a padded buffer would stall each load on its stores.
    const auto wordAt = [&](qsizetype at) -> std::uint64_t {
        if (size >= 8) {
            // The last word is read from the text's end and shifted down.
            const qsizetype from = std::min(at, size - 8);
            const std::uint64_t word =
                qFromLittleEndian<quint64>(bytes + from) >> (8 * std::min<qsizetype>(at - from, 7));
            return at < size ? word : 0;
        }
        const qsizetype left = size - at;
        if (left <= 0)
            return 0;
        if (left >= 4) {
            // Two reads that overlap in the same bytes.
            return qFromLittleEndian<quint32>(bytes + at) |
                   (std::uint64_t(qFromLittleEndian<quint32>(bytes + size - 4))
                    << (8 * (left - 4)));
        }
        std::uint64_t word = 0;
        for (qsizetype i = 0; i < left; ++i)
            word |= std::uint64_t(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
        return word;
    };
    // Eight bytes a step, each compared by the high bit of its sum with a constant:
    // a byte of 0x00 to 0x7F at least `least` carries into its high bit.
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = ones * 0x80;
    const auto atLeast = [](std::uint64_t low7, unsigned least) {
        return (low7 + ones * (0x80 - least)) & highs;
    };
    std::uint64_t digits = 0;
    std::uint64_t unusual = 0;
    for (size_t k = 0; k < out.words.size(); ++k) {
        const std::uint64_t word = wordAt(qsizetype(8 * k));
        const int left = int(std::clamp<qsizetype>(size - qsizetype(8 * k), 0, 8));
        const std::uint64_t inText = left == 0 ? 0 : highs & (~std::uint64_t(0) >> (64 - 8 * left));
        const std::uint64_t high = word & highs;
        const std::uint64_t low7 = word & ~highs;
        const std::uint64_t ascii = ~high & highs;
        const std::uint64_t digit = atLeast(low7, '0') & ~atLeast(low7, '9' + 1) & ascii;
        const std::uint64_t control = ~atLeast(low7, 0x20) & ascii;
        const std::uint64_t minus = atLeast(low7, '-') & ~atLeast(low7, '-' + 1) & ascii;
        unusual |= (high | control | (atLeast(low7, 0x7F) & ascii) | minus) & inText;
        digits |= digit;
        const std::uint64_t digitBytes = (digit >> 7) * 0xFF;
        out.words[k] = (word & ~digitBytes) | (digitBytes & (ones * '0'));
    }
    out.length = std::uint8_t(text.size());
    out.digit = digits != 0;
    out.unusual = unusual != 0;
    return out;
}

} // namespace velmora::sortkeys
