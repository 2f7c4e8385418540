#pragma once

// The one byte scanner: bytes looked at sixteen at a time where the processor has SSE2
// (every x86-64 one), one at a time elsewhere. The readers of table files and CSV
// files, the writer, the encoding code and the sorts find their bytes through it.

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmora::bytescan {

inline constexpr int blockBytes = 16;

// A few byte values looked for together.
template <int N> class ByteSet {
public:
    explicit ByteSet(const std::array<char, N> &bytes) : m_bytes(bytes) {
#if defined(__SSE2__)
        for (int i = 0; i < N; ++i)
            m_wanted[i] = _mm_set1_epi8(bytes[size_t(i)]);
#endif
    }

    bool holds(char c) const {
        return std::find(m_bytes.begin(), m_bytes.end(), c) != m_bytes.end();
    }

#if defined(__SSE2__)
    // One bit per byte of the block at `p` that is in the set, the lowest for p[0].
    unsigned blockMask(const char *p) const {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        __m128i hit = _mm_cmpeq_epi8(block, m_wanted[0]);
        for (int i = 1; i < N; ++i)
            hit = _mm_or_si128(hit, _mm_cmpeq_epi8(block, m_wanted[i]));
        return unsigned(_mm_movemask_epi8(hit));
    }
#endif

    // The first byte of the set at or after `p`, or `end`.
    const char *find(const char *p, const char *end) const {
#if defined(__SSE2__)
        for (; end - p >= blockBytes; p += blockBytes) {
            if (const unsigned mask = blockMask(p))
                return p + std::countr_zero(mask);
        }
#endif
        for (; p < end; ++p) {
            if (holds(*p))
                return p;
        }
        return end;
    }

    // Calls `visit(at)` for every byte of the set in [p, end), in order.
    template <typename Visit> void forEach(const char *p, const char *end, Visit &&visit) const {
#if defined(__SSE2__)
        for (; end - p >= blockBytes; p += blockBytes) {
            for (unsigned mask = blockMask(p); mask; mask &= mask - 1)
                visit(p + std::countr_zero(mask));
        }
#endif
        for (; p < end; ++p) {
            if (holds(*p))
                visit(p);
        }
    }

private:
    std::array<char, N> m_bytes;
#if defined(__SSE2__)
    __m128i m_wanted[N];
#endif
};

// How many times `byte` stands in [from, end).
inline qsizetype countByte(const char *from, const char *end, char byte) {
    qsizetype count = 0;
    const char *p = from;
#if defined(__SSE2__)
    // Matches are counted per byte lane and summed now and then.
    const __m128i wanted = _mm_set1_epi8(byte);
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    __m128i sums = zero;
    int blocks = 0;
    for (; end - p >= blockBytes; p += blockBytes) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, wanted));
        if (++blocks == 255) {
            sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
            lanes = zero;
            blocks = 0;
        }
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
    count = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
#endif
    return count + std::count(p, end, byte);
}

// Where the first byte of 0x80 or above stands at or after `i` in p[0, n), or `n`.
// Text is mostly ASCII, so this skips a block a step.
inline qsizetype firstHighByte(const unsigned char *p, qsizetype i, qsizetype n) {
#if defined(__SSE2__)
    for (; i + blockBytes <= n; i += blockBytes) {
        const unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i))));
        if (mask)
            return i + std::countr_zero(mask);
    }
#else
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            break;
    }
#endif
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return i;
    }
    return n;
}

// Asks for the cache line at `at`. On x86-64 as an asm statement, not the compiler's
// own prefetch: GCC counts that as no effect at all, so a helper that does nothing
// else (a bounds check and a prefetch, split out of its caller) was judged to do
// nothing, and every call to it was dropped.
inline void prefetchLineAt(const void *at) {
#if defined(__GNUC__) && defined(__x86_64__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char *>(at)));
#elif defined(__GNUC__)
    __builtin_prefetch(at);
#else
    Q_UNUSED(at);
#endif
}

// Asks for the cache lines of the first `n` bytes at `p` ahead of their use: every
// line they touch, the last too where they do not start on a line's start.
inline void prefetchBytes(const void *p, qsizetype n) {
    constexpr quintptr line = 64;
    const quintptr end = reinterpret_cast<quintptr>(p) + quintptr(n);
    for (quintptr at = reinterpret_cast<quintptr>(p) & ~(line - 1); at < end; at += line)
        prefetchLineAt(reinterpret_cast<const void *>(at));
}

// Asks for the cache line at `p`, which is about to be written: as a read, which is
// what the compiler made of a prefetch for writing for the processors built for.
inline void prefetchForWrite(const void *p) {
    prefetchLineAt(p);
}

// How many of the first `n` bytes of `a` and `b` are the same.
inline qsizetype sharedLength(const char *a, const char *b, qsizetype n) {
    qsizetype k = 0;
#if defined(__SSE2__)
    for (; k + blockBytes <= n; k += blockBytes) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(a + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i *>(b + k));
        const unsigned differ = ~unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFu;
        if (differ != 0)
            return k + std::countr_zero(differ);
    }
#endif
    while (k < n && a[k] == b[k])
        ++k;
    return k;
}

// A hash of a few words of bytes, for a table picked by the hash's top bits: the
// words' products side by side, not one after another, then mixed once.
template <size_t N>
std::uint64_t hashWords(const std::array<std::uint64_t, N> &words, std::uint64_t seed = 0) {
    constexpr std::array<std::uint64_t, 4> odd = {0x9E3779B97F4A7C15, 0xC2B2AE3D27D4EB4F,
                                                  0x165667B19E3779F9, 0xD6E8FEB86659FD93};
    std::uint64_t h = seed;
    for (size_t k = 0; k < N; ++k)
        h ^= words[k] * odd[k % odd.size()];
    return (h ^ (h >> 29)) * odd[0];
}

} // namespace velmora::bytescan
