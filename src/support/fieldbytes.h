#pragma once

#include "bytescan.h"

#include <QByteArrayView>

#include <QtGlobal>

#include <algorithm>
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

// Bytes a field scan reads here before it hands on to the scans below: most fields
// are short, and a call would cost more than reading them.
inline constexpr qsizetype nearBytes = 32;

// Passes TABs from `p` on, sixteen bytes at a time where the byte scanner can, else
// eight, while `left` are still to pass, a whole step lies before `end`, and the step
// starts before `stop`. Returns the byte after the last TAB passed where none is left,
// else the first byte not looked at.
inline const char *passTabSteps(const char *p, const char *stop, const char *end, int &left) {
#if defined(__SSE2__)
    const bytescan::ByteSet<1> tab({'\t'});
    while (left > 0 && p < stop && end - p >= bytescan::blockBytes) {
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
        while (left > 0 && p < stop && end - p >= 8) {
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
    return p;
}

// Looks for a TAB from `p` on as passTabSteps passes them, while a step starts before
// `stop`: the TAB, else the first byte not looked at.
inline const char *findTabSteps(const char *p, const char *stop, const char *end) {
#if defined(__SSE2__)
    const bytescan::ByteSet<1> tab({'\t'});
    for (; p < stop && end - p >= bytescan::blockBytes; p += bytescan::blockBytes) {
        if (const unsigned tabs = tab.blockMask(p))
            return p + std::countr_zero(tabs);
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        for (; p < stop && end - p >= 8; p += 8) {
            if (const std::uint64_t tabs = tabsIn(load(p)))
                return p + std::countr_zero(tabs) / 8;
        }
    }
    return p;
}

// The rest of a field scan from `p` on as above, then a byte at a time, to the line's
// end. narrowFieldStart: where the field starts after `left` more TABs, from `begin`,
// or -1 when the line ends first. narrowFieldEnd: where the first TAB or the line's
// end is, from `begin`.
inline qsizetype narrowFieldStart(const char *begin, const char *p, const char *end, int left) {
    for (p = passTabSteps(p, end, end, left); left > 0; ++p) {
        if (p == end)
            return -1;
        if (*p == '\t')
            --left;
    }
    return p - begin;
}

inline qsizetype narrowFieldEnd(const char *begin, const char *p, const char *end) {
    for (p = findTabSteps(p, end, end); p < end && *p != '\t';)
        ++p;
    return p - begin;
}

// Whether this processor scans fields 64 bytes at a time (processor::hasWideCompares):
// set as the program starts, and false before, which any scan may use.
extern const bool wideScans;

// The rest of a long field's scan from `p` on, 64 bytes at a time; only where
// wideScans. wideFieldStart: where the field starts after `left` more TABs (at least
// one), from `begin`, or -1. wideFieldEnd: where the first TAB or the line's end is,
// from `begin`.
qsizetype wideFieldStart(const char *begin, const char *p, const char *end, int left);
qsizetype wideFieldEnd(const char *begin, const char *p, const char *end);

} // namespace fieldbytesparts

// An entry's line holds its fields separated by TABs. These find them sixteen bytes at
// a time where the byte scanner can, else eight, and a long field's rest 64 at a time
// where the processor can, for the sorts, searches and saves that read fields of
// millions of lines.

// Where field `field` of the line starts, or -1 when the line holds fewer fields.
inline qsizetype fieldStart(QByteArrayView line, int field) {
    using namespace fieldbytesparts;
    const char *const begin = line.data();
    const char *const end = begin + line.size();
    int left = field; // TABs still to pass
    const char *const p = passTabSteps(begin, begin + std::min(line.size(), nearBytes), end, left);
    if (left > 0 && end - p > nearBytes && wideScans)
        return wideFieldStart(begin, p, end, left);
    return narrowFieldStart(begin, p, end, left);
}

// Where the field that starts at `start` ends: its TAB, or the line's end.
inline qsizetype fieldEnd(QByteArrayView line, qsizetype start) {
    using namespace fieldbytesparts;
    const char *const begin = line.data();
    const char *const end = begin + line.size();
    const char *const p =
        findTabSteps(begin + start, begin + start + std::min(line.size() - start, nearBytes), end);
    if (p == end || *p == '\t') // a TAB the first steps found, or the line's end
        return p - begin;
    if (end - p > nearBytes && wideScans)
        return wideFieldEnd(begin, p, end);
    return narrowFieldEnd(begin, p, end);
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
