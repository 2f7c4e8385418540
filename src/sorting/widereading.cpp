#include "widereading.h"

#include "support/processor.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define VELMORA_WIDE_READING 1
#endif

#ifdef VELMORA_WIDE_READING
// GCC 12's own extract intrinsics warn of an unset value they never read.
#pragma GCC diagnostic ignored "-Wuninitialized"
#include <immintrin.h>

#include <algorithm>
#endif

namespace velmora::widereading {

bool available() {
    // Asked for at every long text: one call here, not two.
    static const bool yes = processor::hasWidePermutes();
    return yes;
}

#ifdef VELMORA_WIDE_READING

namespace {

// Every byte of a vector this one.
__attribute__((target("avx512f"), always_inline)) inline __m512i all(int byte) {
    return _mm512_set1_epi8(char(byte));
}

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt,bmi"))) std::uint32_t
plainPrimaries(const unsigned char *p, qsizetype left, const std::uint8_t *primaries,
               std::uint8_t *out) {
    const int n = int(std::min<qsizetype>(left, 64));
    const __mmask64 valid = n == 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
    // Masked: not a byte past the text is read.
    const __m512i bytes = _mm512_maskz_loadu_epi8(valid, p);
    // Each byte beside the one before it, the mask operations kept in mask registers:
    // moved through the others, each would wait on the move.
    const __m512i before = _mm512_permutexvar_epi8(
        _mm512_set_epi8(62, 61, 60, 59, 58, 57, 56, 55, 54, 53, 52, 51, 50, 49, 48, 47, 46, 45, 44,
                        43, 42, 41, 40, 39, 38, 37, 36, 35, 34, 33, 32, 31, 30, 29, 28, 27, 26, 25,
                        24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5,
                        4, 3, 2, 1, 0, 0),
        bytes);
    const __mmask64 high = _mm512_movepi8_mask(bytes); // not ASCII
    const __mmask64 leads = _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, all(0xFE)), all(0xC2));
    const __mmask64 afterLead =
        _kandn_mask64(1, _mm512_cmpeq_epi8_mask(_mm512_and_si512(before, all(0xFE)), all(0xC2)));
    const __mmask64 afterC3 = _mm512_cmpeq_epi8_mask(before, all(0xC3));
    const __mmask64 continuing =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, all(0xC0)), all(0x80));
    // A character of two bytes has its weight at the second: its low six bits, and
    // whether the first is 0xC3, give where in U+0080 to U+00FF it is.
    const __m512i low6 = _mm512_and_si512(bytes, all(0x3F));
    const __m512i latinAt = _mm512_mask_blend_epi8(afterC3, low6, _mm512_or_si512(low6, all(0x40)));
    const __m512i asciiWeights = _mm512_permutex2var_epi8(_mm512_loadu_si512(primaries), bytes,
                                                          _mm512_loadu_si512(primaries + 64));
    const __m512i latinWeights = _mm512_permutex2var_epi8(
        _mm512_loadu_si512(primaries + 128), latinAt, _mm512_loadu_si512(primaries + 192));
    const __m512i weights = _mm512_mask_blend_epi8(high, asciiWeights, latinWeights);
    const __mmask64 weighted = _mm512_test_epi8_mask(weights, weights);
    const __mmask64 plainAscii = _kandn_mask64(high, weighted);
    const __mmask64 plainSeconds = _kand_mask64(_kand_mask64(continuing, afterLead), weighted);
    const __mmask64 plain =
        _kand_mask64(_kor_mask64(_kor_mask64(plainAscii, plainSeconds),
                                 _kand_mask64(leads, _kshiftri_mask64(plainSeconds, 1))),
                     valid);
    const int stop = int(_tzcnt_u64(_cvtmask64_u64(_knot_mask64(plain))));
    const __mmask64 read = stop == 64 ? ~__mmask64(0) : (__mmask64(1) << stop) - 1;
    const __mmask64 kept = _kandn_mask64(leads, read);
    const __m512i packed = _mm512_maskz_compress_epi8(kept, weights);
    // In halves: the caller reads the weights back eight at a time, and a load out of
    // one store of all 64 bytes waits for it to be written.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm512_castsi512_si256(packed));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32),
                        _mm512_extracti64x4_epi64(packed, 1));
    return std::uint32_t(stop) | std::uint32_t(_mm_popcnt_u64(kept)) << 8;
}

#else

std::uint32_t plainPrimaries(const unsigned char *, qsizetype, const std::uint8_t *,
                             std::uint8_t *) {
    Q_UNREACHABLE(); // never asked for where the processor cannot
    return 0;
}

#endif

} // namespace velmora::widereading
