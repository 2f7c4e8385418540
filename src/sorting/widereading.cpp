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
#include <bit>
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

// A table of 64 weights, or the first of two, as a vector.
template <size_t Size>
__attribute__((target("avx512f"), always_inline)) inline __m512i
part(const std::array<std::uint8_t, Size> &table, size_t at = 0) {
    return _mm512_loadu_si512(table.data() + at);
}

// The weights of 128 of a table, from `from`, at the places `at` gives (its low seven
// bits).
template <size_t Size>
__attribute__((target("avx512f,avx512vbmi"), always_inline)) inline __m512i
pair(const std::array<std::uint8_t, Size> &table, __m512i at, size_t from = 0) {
    return _mm512_permutex2var_epi8(part(table, from), at, part(table, from + 64));
}

alignas(64) constexpr std::array<std::uint8_t, 64> places = [] {
    std::array<std::uint8_t, 64> at{};
    for (size_t i = 0; i < at.size(); ++i)
        at[i] = std::uint8_t(i);
    return at;
}();

} // namespace

__attribute__((target("avx512f,avx512bw,avx512vbmi,avx512vbmi2,popcnt,bmi"))) std::uint32_t
plainPrimaries(const unsigned char *p, qsizetype left, const Tables &tables, std::uint8_t *out) {
    const int n = int(std::min<qsizetype>(left, 64));
    const __mmask64 valid = n == 64 ? ~__mmask64(0) : (__mmask64(1) << n) - 1;
    // Masked: not a byte past the text is read.
    const __m512i bytes = _mm512_maskz_loadu_epi8(valid, p);
    // Each byte beside the one before it and the one two before, the mask operations
    // kept in mask registers: moved through the others, each would wait on the move.
    const __m512i place = _mm512_load_si512(places.data());
    const __m512i before = _mm512_permutexvar_epi8(_mm512_subs_epu8(place, all(1)), bytes);
    const __m512i twoBefore = _mm512_permutexvar_epi8(_mm512_subs_epu8(place, all(2)), bytes);
    const __mmask64 notFirst = ~__mmask64(1);
    const __mmask64 notFirstTwo = ~__mmask64(3);
    const __mmask64 high = _mm512_movepi8_mask(bytes); // not ASCII
    const __mmask64 continuing =
        _mm512_cmpeq_epi8_mask(_mm512_and_si512(bytes, all(0xC0)), all(0x80));
    // The last bytes of characters of two bytes from U+0080 to U+00FF (after 0xC2 or
    // 0xC3) and from U+0140 to U+017F (after 0xC5), and of three from U+2000 to U+203F
    // and U+2080 to U+20BF (after 0xE2 0x80 or 0xE2 0x82).
    const __mmask64 latinEnds =
        _kand_mask64(_kand_mask64(continuing, notFirst),
                     _mm512_cmpeq_epi8_mask(_mm512_and_si512(before, all(0xFE)), all(0xC2)));
    const __mmask64 extendedEnds =
        _kand_mask64(_kand_mask64(continuing, notFirst), _mm512_cmpeq_epi8_mask(before, all(0xC5)));
    const __mmask64 punctuationEnds = _kand_mask64(
        _kand_mask64(continuing, notFirstTwo),
        _kand_mask64(_mm512_cmpeq_epi8_mask(_mm512_and_si512(before, all(0xFD)), all(0x80)),
                     _mm512_cmpeq_epi8_mask(twoBefore, all(0xE2))));
    // Where each such character is in its tables: its last byte's low six bits, and
    // which of the two ranges it is in.
    const __m512i low6 = _mm512_and_si512(bytes, all(0x3F));
    const __m512i second64 = _mm512_or_si512(low6, all(0x40));
    const __m512i latinAt =
        _mm512_mask_blend_epi8(_mm512_cmpeq_epi8_mask(before, all(0xC3)), low6, second64);
    const __m512i punctuationAt =
        _mm512_mask_blend_epi8(_mm512_cmpeq_epi8_mask(before, all(0x82)), low6, second64);
    // The weights at each character's last byte: of its last unit, and of the one
    // before where it has two (of two bytes); zero at every other byte.
    __m512i last = _mm512_maskz_mov_epi8(_knot_mask64(high), pair(tables.last, bytes));
    last = _mm512_mask_mov_epi8(last, latinEnds, pair(tables.last, latinAt, 128));
    last = _mm512_mask_mov_epi8(last, extendedEnds,
                                _mm512_permutexvar_epi8(low6, part(tables.extendedLast)));
    last = _mm512_mask_mov_epi8(last, punctuationEnds, pair(tables.punctuationLast, punctuationAt));
    __m512i beforeLast = _mm512_maskz_mov_epi8(latinEnds, pair(tables.latinBefore, latinAt));
    beforeLast = _mm512_mask_mov_epi8(beforeLast, extendedEnds,
                                      _mm512_permutexvar_epi8(low6, part(tables.extendedBefore)));
    // The characters with weights, by their last bytes, and every byte of them.
    const __mmask64 ends = _mm512_test_epi8_mask(last, last);
    const __mmask64 longEnds = _kand_mask64(ends, high);
    const __mmask64 threeEnds = _kand_mask64(ends, punctuationEnds);
    const __mmask64 known = _kor_mask64(_kor_mask64(ends, _kshiftri_mask64(longEnds, 1)),
                                        _kshiftri_mask64(threeEnds, 2));
    const int stop = int(_tzcnt_u64(_cvtmask64_u64(_knot_mask64(_kand_mask64(known, valid)))));
    const __mmask64 read = stop == 64 ? ~__mmask64(0) : (__mmask64(1) << stop) - 1;
    // A character's units go to its last bytes in order: of two units, the first to
    // the byte before the last.
    const __mmask64 atBefore =
        _kshiftri_mask64(_kand_mask64(longEnds, _mm512_test_epi8_mask(beforeLast, beforeLast)), 1);
    const __m512i weights = _mm512_mask_mov_epi8(
        last, atBefore, _mm512_permutexvar_epi8(_mm512_add_epi8(place, all(1)), beforeLast));
    const __mmask64 kept = _kand_mask64(_kor_mask64(ends, atBefore), read);
    const __m512i packed = _mm512_maskz_compress_epi8(kept, weights);
    // In halves: the caller reads the weights back eight at a time, and a load out of
    // one store of all 64 bytes waits for it to be written.
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out), _mm512_castsi512_si256(packed));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 32),
                        _mm512_extracti64x4_epi64(packed, 1));
    // The units of the last character read: those from where it starts.
    const std::uint64_t starts =
        _cvtmask64_u64(
            _kor_mask64(_kor_mask64(_knot_mask64(high),
                                    _kshiftri_mask64(_kandn_mask64(threeEnds, longEnds), 1)),
                        _kshiftri_mask64(threeEnds, 2))) &
        _cvtmask64_u64(read);
    const std::uint64_t keptBits = _cvtmask64_u64(kept);
    const int lastUnits =
        starts == 0 ? 0 : int(_mm_popcnt_u64(keptBits >> (std::bit_width(starts) - 1)));
    return std::uint32_t(stop) | std::uint32_t(_mm_popcnt_u64(keptBits)) << 8 |
           std::uint32_t(lastUnits) << 16;
}

#else

std::uint32_t plainPrimaries(const unsigned char *, qsizetype, const Tables &, std::uint8_t *) {
    Q_UNREACHABLE(); // never asked for where the processor cannot
    return 0;
}

#endif

} // namespace velmora::widereading
