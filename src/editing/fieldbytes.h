#pragma once

#include <QByteArrayView>

#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora {

// The bytes of field `field` of an entry's line, whose fields TABs separate: what
// Table::rawField gives, found eight bytes at a time, for sorts that read one field of
// millions of lines.
inline QByteArrayView fieldOfLine(QByteArrayView line, int field) {
    const char *p = line.data();
    const char *const end = p + line.size();
    // One high bit in `tabs` per TAB byte of the word, exactly: no carry crosses bytes.
    const auto tabsIn = [](std::uint64_t word) {
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
        const std::uint64_t x = word ^ 0x0909090909090909ULL;
        return ~(((x & low7) + low7) | x) & ~low7;
    };
    const auto load = [](const char *at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    int left = field; // TABs still to pass
    if constexpr (std::endian::native == std::endian::little) {
        while (left > 0 && end - p >= 8) {
            std::uint64_t tabs = tabsIn(load(p));
            // Pass the word's TABs one by one: a word seldom holds more than one.
            for (; tabs && left > 1; --left)
                tabs &= tabs - 1;
            if (!tabs) {
                p += 8;
                continue;
            }
            p += std::countr_zero(tabs) / 8 + 1;
            left = 0;
        }
    }
    for (; left > 0; ++p) {
        if (p == end)
            return {};
        if (*p == '\t')
            --left;
    }
    const char *stop = p;
    if constexpr (std::endian::native == std::endian::little) {
        while (end - stop >= 8) {
            const std::uint64_t tabs = tabsIn(load(stop));
            if (tabs) {
                stop += std::countr_zero(tabs) / 8;
                return QByteArrayView(p, stop - p);
            }
            stop += 8;
        }
    }
    while (stop < end && *stop != '\t')
        ++stop;
    return QByteArrayView(p, stop - p);
}

} // namespace velmora
