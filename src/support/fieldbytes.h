#pragma once

#include "bytescan.h"

#include <QByteArrayView>

#include <QtGlobal>

#include <bit>
#include <cstdint>
#include <cstring>

namespace velmora {

namespace fieldbytesparts {

// One high bit per TAB byte of the word, exactly: no carry crosses bytes.
inline std::uint64_t tabsIn(std::uint64_t word) {
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    const std::uint64_t x = word ^ 0x0909090909090909ULL;
    return ~(((x & low7) + low7) | x) & ~low7;
}

inline std::uint64_t load(const char *at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

} // namespace fieldbytesparts

// An entry's line holds its fields separated by TABs. These find them sixteen bytes at
// a time where the byte scanner can, else eight, for the sorts, searches and saves that
// read fields of millions of lines.

// Where field `field` of the line starts, or -1 when the line holds fewer fields.
inline qsizetype fieldStart(QByteArrayView line, int field) {
    using namespace fieldbytesparts;
    const char *const begin = line.data();
    const char *p = begin;
    const char *const end = p + line.size();
    int left = field; // TABs still to pass
#if defined(__SSE2__)
    const bytescan::ByteSet<1> tab({'\t'});
    while (left > 0 && end - p >= bytescan::blockBytes) {
        unsigned tabs = tab.blockMask(p);
        for (; tabs && left > 1; --left)
            tabs &= tabs - 1;
        if (!tabs) {
            p += bytescan::blockBytes;
            continue;
        }
        p += std::countr_zero(tabs) + 1;
        left = 0;
    }
#endif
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
            return -1;
        if (*p == '\t')
            --left;
    }
    return p - begin;
}

// Where the field that starts at `start` ends: its TAB, or the line's end.
inline qsizetype fieldEnd(QByteArrayView line, qsizetype start) {
    using namespace fieldbytesparts;
    const char *const begin = line.data();
    const char *stop = begin + start;
    const char *const end = begin + line.size();
#if defined(__SSE2__)
    const bytescan::ByteSet<1> tab({'\t'});
    for (; end - stop >= bytescan::blockBytes; stop += bytescan::blockBytes) {
        if (const unsigned tabs = tab.blockMask(stop))
            return stop + std::countr_zero(tabs) - begin;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        while (end - stop >= 8) {
            const std::uint64_t tabs = tabsIn(load(stop));
            if (tabs)
                return stop + std::countr_zero(tabs) / 8 - begin;
            stop += 8;
        }
    }
    while (stop < end && *stop != '\t')
        ++stop;
    return stop - begin;
}

// The bytes of field `field` of the line (what Table::rawField gives); empty when the
// line holds fewer fields.
inline QByteArrayView fieldOfLine(QByteArrayView line, int field) {
    const qsizetype start = fieldStart(line, field);
    if (start < 0)
        return {};
    return line.sliced(start, fieldEnd(line, start) - start);
}

// The line up to the end of its first `fields` fields (the whole line when it holds no
// more, or when `fields` is not positive).
inline QByteArrayView leadingFields(QByteArrayView line, int fields) {
    const qsizetype next = fields > 0 ? fieldStart(line, fields) : -1;
    return next < 0 ? line : line.first(next - 1);
}

// Calls `visit(k, bytes)` for the fields [0, count) of a line in turn, a missing one
// empty, until it returns true.
template <typename Visit> void forEachField(QByteArrayView line, int count, Visit &&visit) {
    qsizetype start = 0;
    for (int k = 0; k < count; ++k) {
        if (start > line.size()) {
            if (visit(k, QByteArrayView()))
                return;
            continue;
        }
        const qsizetype end = fieldEnd(line, start);
        if (visit(k, line.sliced(start, end - start)))
            return;
        start = end + 1;
    }
}

} // namespace velmora
