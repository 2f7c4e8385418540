#include "fieldbytes.h"
#include "processor.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_WIDE_FIELDS 1
#include <immintrin.h>
#endif

namespace velmora::fieldbytesparts {

const bool wideScans = processor::hasWideCompares();

#ifdef VELMORA_WIDE_FIELDS

namespace {

// The TABs of the 64 bytes from `p` (fewer where the line ends first), one bit each,
// the lowest for p[0]. Masked: not a byte past the line is read.
__attribute__((target("avx512f,avx512bw"))) inline std::uint64_t tabsAt(const char *p,
                                                                        const char *end) {
    const qsizetype n = end - p;
    const __mmask64 valid = n >= 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
    return _mm512_mask_cmpeq_epi8_mask(valid, _mm512_maskz_loadu_epi8(valid, p),
                                       _mm512_set1_epi8('\t'));
}

} // namespace

__attribute__((target("avx512f,avx512bw,popcnt"))) qsizetype
wideFieldStart(const char *begin, const char *p, const char *end, int left) {
    for (; p < end; p += 64) {
        std::uint64_t tabs = tabsAt(p, end);
        if (const int count = std::popcount(tabs); count < left) {
            left -= count;
            continue;
        }
        for (; left > 1; --left)
            tabs &= tabs - 1;
        return p + std::countr_zero(tabs) + 1 - begin;
    }
    return -1;
}

__attribute__((target("avx512f,avx512bw"))) qsizetype wideFieldEnd(const char *begin, const char *p,
                                                                   const char *end) {
    for (; p < end; p += 64) {
        if (const std::uint64_t tabs = tabsAt(p, end))
            return p + std::countr_zero(tabs) - begin;
    }
    return end - begin;
}

#else

qsizetype wideFieldStart(const char *, const char *, const char *, int) {
    Q_UNREACHABLE(); // never asked for where the processor cannot
    return -1;
}

qsizetype wideFieldEnd(const char *, const char *, const char *) {
    Q_UNREACHABLE();
    return -1;
}

#endif

} // namespace velmora::fieldbytesparts
