#include "textencoding.h"

#include "support/bytescan.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

// The conversions' own block kernels (copying and counting as they go) sit beside the
// shared scanner.
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Latin-1 letters are widened eight bytes a step by a byte shuffle, where the processor
// has one: its instructions are chosen when the program runs.
#if defined(__x86_64__) && defined(__GNUC__)
#include <tmmintrin.h>
#define VELMORA_SHUFFLE_WIDENING 1
#endif

namespace velmora::textencoding {

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Decodes one UTF-8 sequence of valid UTF-8 at p; returns its length.
int decodeUtf8(const unsigned char *p, char32_t &ch) {
    if (p[0] < 0x80) {
        ch = p[0];
        return 1;
    }
    if ((p[0] & 0xE0) == 0xC0) {
        ch = (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
        return 2;
    }
    if ((p[0] & 0xF0) == 0xE0) {
        ch = (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
        return 3;
    }
    ch = (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
         (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    return 4;
}

// The UTF-8 form of each Windows-1252 byte of 0x80 and above.
struct Utf8Form {
    unsigned char size;
    unsigned char bytes[3];
};
constexpr std::array<Utf8Form, 128> highForms = [] {
    std::array<Utf8Form, 128> forms{};
    for (unsigned b = 0x80; b < 256; ++b) {
        const char16_t ch = b < 0xA0 ? highControls[b - 0x80] : char16_t(b);
        Utf8Form &f = forms[b - 0x80];
        if (ch < 0x800) {
            f = {2,
                 {static_cast<unsigned char>(0xC0 | (ch >> 6)),
                  static_cast<unsigned char>(0x80 | (ch & 0x3F)), 0}};
        } else {
            f = {3,
                 {static_cast<unsigned char>(0xE0 | (ch >> 12)),
                  static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F)),
                  static_cast<unsigned char>(0x80 | (ch & 0x3F))}};
        }
    }
    return forms;
}();

// Bytes the UTF-8 form of each Windows-1252 byte adds to it.
constexpr std::array<unsigned char, 256> windows1252Growth = [] {
    std::array<unsigned char, 256> growth{};
    for (unsigned b = 0x80; b < 256; ++b)
        growth[b] = static_cast<unsigned char>(highForms[b - 0x80].size - 1);
    return growth;
}();

// The bytes of 0x80 to 0x9F whose UTF-8 form has two bytes, not three.
constexpr auto twoByteControls = [] {
    constexpr size_t count = [] {
        size_t c = 0;
        for (unsigned b = 0x80; b < 0xA0; ++b)
            c += windows1252Growth[b] == 1;
        return c;
    }();
    std::array<unsigned char, count> bytes{};
    size_t at = 0;
    for (unsigned b = 0x80; b < 0xA0; ++b) {
        if (windows1252Growth[b] == 1)
            bytes[at++] = static_cast<unsigned char>(b);
    }
    return bytes;
}();

// Bytes a Windows-1252 to UTF-8 conversion adds to p[0, n) and, where `count` is given,
// how many times `counted` stands there.
qsizetype growthOf(const unsigned char *p, qsizetype n, unsigned char counted = 0,
                   qsizetype *count = nullptr) {
    qsizetype growth = 0;
    qsizetype i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(counted));
    __m128i found = _mm_setzero_si128();
    __m128i foundSums = _mm_setzero_si128();
    // Every high byte adds one; those of 0x80 to 0x9F that become three bytes add
    // another. Counted per byte lane and summed before a lane can overflow: UTF-8
    // text is full of such bytes.
    const __m128i zero = _mm_setzero_si128();
    const __m128i firstLatin1 = _mm_set1_epi8(static_cast<char>(0xA0));
    __m128i lanes = zero;
    __m128i sums = zero;
    int blocks = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        lanes = _mm_sub_epi8(lanes, _mm_cmplt_epi8(block, zero));
        // Signed, 0x80 to 0x9F are the bytes below 0xA0.
        const __m128i controls = _mm_cmplt_epi8(block, firstLatin1);
        if (_mm_movemask_epi8(controls) != 0) {
            __m128i twoBytes = zero;
            for (const unsigned char b : twoByteControls)
                twoBytes = _mm_or_si128(twoBytes, _mm_cmpeq_epi8(block, _mm_set1_epi8(char(b))));
            lanes = _mm_sub_epi8(lanes, _mm_andnot_si128(twoBytes, controls));
        }
        if (count)
            found = _mm_sub_epi8(found, _mm_cmpeq_epi8(block, wanted));
        if (++blocks == 127) {
            sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
            foundSums = _mm_add_epi64(foundSums, _mm_sad_epu8(found, zero));
            lanes = zero;
            found = zero;
            blocks = 0;
        }
    }
    const auto total = [&](__m128i laneSums, __m128i last) {
        laneSums = _mm_add_epi64(laneSums, _mm_sad_epu8(last, zero));
        return qsizetype(_mm_cvtsi128_si64(laneSums) +
                         _mm_cvtsi128_si64(_mm_unpackhi_epi64(laneSums, laneSums)));
    };
    growth += total(sums, lanes);
    if (count)
        *count = total(foundSums, found);
#else
    if (count)
        *count = 0;
#endif
    for (qsizetype k = i; k < n; ++k)
        growth += windows1252Growth[p[k]];
    if (count)
        *count += std::count(p + i, p + n, counted);
    return growth;
}

// Copies the ASCII bytes from in[i] on to `out`, up to the first high byte or the end,
// and moves `i` and `out` past them. Whole blocks are stored, so it goes a block at a
// time only while `out` has room for one before `outEnd`.
void copyAscii(const unsigned char *in, qsizetype &i, qsizetype n, unsigned char *&out,
               const unsigned char *outEnd) {
#if defined(__SSE2__)
    while (i + 16 <= n && out + 16 <= outEnd) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out), block);
        const unsigned mask = unsigned(_mm_movemask_epi8(block));
        const int ascii = mask ? std::countr_zero(mask) : 16;
        i += ascii;
        out += ascii;
        if (mask)
            return;
    }
#endif
    while (i < n && in[i] < 0x80)
        *out++ = in[i++];
}

// Length of the well-formed UTF-8 sequence at p[0] (a byte of 0x80 or above) within
// `avail` bytes, or 0 where it is not one. The second byte's range after E0, ED, F0
// and F4 shuts out overlong forms, surrogates and code points past U+10FFFF.
inline int utf8SequenceLength(const unsigned char *p, qsizetype avail) {
    const unsigned char c = p[0];
    if (c < 0xC2 || c > 0xF4)
        return 0;
    if (c < 0xE0)
        return avail >= 2 && (p[1] & 0xC0) == 0x80 ? 2 : 0;
    const int len = c < 0xF0 ? 3 : 4;
    if (avail < len)
        return 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c == 0xE0)
        low = 0xA0;
    else if (c == 0xED)
        high = 0x9F;
    else if (c == 0xF0)
        low = 0x90;
    else if (c == 0xF4)
        high = 0x8F;
    if (p[1] < low || p[1] > high || (p[2] & 0xC0) != 0x80)
        return 0;
    return len == 3 || (p[3] & 0xC0) == 0x80 ? len : 0;
}

} // namespace

bool isPlainAscii(QByteArrayView bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    return bytescan::firstHighByte(p, 0, bytes.size()) == bytes.size();
}

bool isValidUtf8(QByteArrayView bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while ((i = bytescan::firstHighByte(p, i, n)) < n) {
        // Sequences often follow each other (a word of another script).
        do {
            const int len = utf8SequenceLength(p + i, n - i);
            if (len == 0)
                return false;
            i += len;
        } while (i < n && p[i] >= 0x80);
    }
    return true;
}

namespace {

// summarize, counting `counted` where `count` is given.
ByteSummary summarizeCounting(QByteArrayView bytes, char counted, qsizetype *count) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    ByteSummary s;
    const qsizetype first = bytescan::firstHighByte(p, 0, n);
    if (first < n) {
        s.ascii = false;
        s.validUtf8 = isValidUtf8(bytes.sliced(first));
    }
    if (s.validUtf8) {
        if (count)
            *count = bytescan::countByte(bytes.data(), bytes.data() + n, counted);
        return s;
    }
    s.windows1252Growth =
        growthOf(p + first, n - first, static_cast<unsigned char>(counted), count);
    if (count)
        *count += bytescan::countByte(bytes.data(), bytes.data() + first, counted);
    return s;
}

} // namespace

ByteSummary summarize(QByteArrayView bytes) {
    return summarizeCounting(bytes, 0, nullptr);
}

ByteSummary summarize(QByteArrayView bytes, char counted, qsizetype &count) {
    return summarizeCounting(bytes, counted, &count);
}

ByteSummary join(const ByteSummary &first, const ByteSummary &second) {
    return ByteSummary{first.ascii && second.ascii, first.validUtf8 && second.validUtf8,
                       first.windows1252Growth + second.windows1252Growth};
}

bool hasUtf8Bom(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView(utf8Bom, 3));
}

TextEncoding detect(QByteArrayView bytes) {
    if (hasUtf8Bom(bytes))
        return TextEncoding::Utf8WithBom;
    const ByteSummary summary = summarize(bytes);
    if (!summary.ascii && summary.validUtf8)
        return TextEncoding::Utf8;
    return TextEncoding::Windows1252;
}

char16_t windows1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F)
        return highControls[byte - 0x80];
    return byte;
}

std::optional<unsigned char> unicodeToWindows1252(char32_t ch) {
    if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF))
        return static_cast<unsigned char>(ch);
    for (unsigned i = 0; i < highControls.size(); ++i) {
        if (highControls[i] == ch)
            return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

QString decodeWindows1252(QByteArrayView bytes) {
    QString out(bytes.size(), Qt::Uninitialized);
    auto *dst = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        dst[i] = windows1252ToUnicode(static_cast<unsigned char>(bytes[i]));
    return out;
}

bool fitsWindows1252(QStringView text) {
    for (QChar ch : text) {
        if (!unicodeToWindows1252(ch.unicode()))
            return false;
    }
    return true;
}

QByteArray encodeWindows1252(QStringView text) {
    QByteArray out(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(unicodeToWindows1252(text[i].unicode()).value_or('?'));
    return out;
}

qsizetype utf8SizeOfWindows1252(QByteArrayView bytes) {
    return bytes.size() +
           growthOf(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

namespace {

// Writes the UTF-8 of one Windows-1252 byte at `out` and moves `out` past it.
inline void putUtf8(unsigned char b, unsigned char *&out) {
    if (b < 0x80) {
        *out++ = b;
        return;
    }
    const Utf8Form &f = highForms[b - 0x80];
    out[0] = f.bytes[0];
    out[1] = f.bytes[1];
    if (f.size == 3)
        out[2] = f.bytes[2];
    out += f.size;
}

#if defined(VELMORA_SHUFFLE_WIDENING)
// For each set of high bytes among eight (a bit each), the shuffle that spreads the
// eight bytes' pairs (first byte, second byte) into their UTF-8: each byte's first, and
// its second where it is high. Places past the UTF-8 are left zero. Beside it, the
// UTF-8's size: a count of bits would be a call where the processor cannot count them.
struct WideningStep {
    std::array<unsigned char, 16> pick;
    qsizetype size;
};
constexpr auto wideningSteps = [] {
    std::array<WideningStep, 256> steps{};
    for (unsigned mask = 0; mask < 256; ++mask) {
        WideningStep &step = steps[mask];
        step.pick.fill(0x80);
        size_t at = 0;
        for (unsigned k = 0; k < 8; ++k) {
            step.pick[at++] = static_cast<unsigned char>(2 * k);
            if (mask & (1u << k))
                step.pick[at++] = static_cast<unsigned char>(2 * k + 1);
        }
        step.size = qsizetype(at);
    }
    return steps;
}();

// Widens in[0, n) to out eight bytes a step while `out` has room for 24 before `outEnd`;
// returns how many bytes it read and moves `out` past what it wrote. A step of Latin-1
// letters and ASCII goes through the shuffle; one with a byte of 0x80 to 0x9F (a few in
// a hundred bytes of text) byte by byte, with the rest of its step.
__attribute__((target("ssse3"))) qsizetype
widenSteps(const unsigned char *in, qsizetype n, unsigned char *&out, const unsigned char *outEnd) {
    const __m128i zero = _mm_setzero_si128();
    // Compared as signed bytes: 0x80 to 0x9F lie below 0xA0, 0xC0 to 0xFF above 0xBF.
    const __m128i firstLatin1 = _mm_set1_epi8(static_cast<char>(0xA0));
    const __m128i lastOfC2 = _mm_set1_epi8(static_cast<char>(0xBF));
    const __m128i leadC2 = _mm_set1_epi8(static_cast<char>(0xC2));
    const __m128i low6 = _mm_set1_epi8(0x3F);
    const __m128i following = _mm_set1_epi8(static_cast<char>(0x80));
    // Kept in a register: through the reference, each step would wait on the last's store.
    unsigned char *to = out;
    qsizetype i = 0;
    while (i + 8 <= n && outEnd - to >= 24) {
        const __m128i x = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in + i));
        if (_mm_movemask_epi8(_mm_cmplt_epi8(x, firstLatin1)) & 0xFF) {
            for (const qsizetype end = i + 8; i < end; ++i)
                putUtf8(in[i], to);
            continue;
        }
        const __m128i high = _mm_cmplt_epi8(x, zero);
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(x, lastOfC2), high);
        const __m128i lead = _mm_sub_epi8(leadC2, upper); // C3 for 0xC0 and above
        const __m128i first = _mm_or_si128(_mm_andnot_si128(high, x), _mm_and_si128(high, lead));
        const __m128i second = _mm_or_si128(_mm_and_si128(x, low6), following);
        const WideningStep &step = wideningSteps[unsigned(_mm_movemask_epi8(high)) & 0xFF];
        const __m128i pick = _mm_loadu_si128(reinterpret_cast<const __m128i *>(step.pick.data()));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to),
                         _mm_shuffle_epi8(_mm_unpacklo_epi8(first, second), pick));
        to += step.size;
        i += 8;
    }
    out = to;
    return i;
}
#endif

// Widens in[0, n) to UTF-8 at out, which has room up to outEnd and no overlap with in;
// returns the size of the UTF-8.
qsizetype widenForward(const unsigned char *in, qsizetype n, unsigned char *out,
                       const unsigned char *outEnd) {
    unsigned char *const outStart = out;
#if defined(VELMORA_SHUFFLE_WIDENING)
    static const bool shuffles = __builtin_cpu_supports("ssse3");
#endif
    qsizetype i = 0;
    while (i < n) {
#if defined(VELMORA_SHUFFLE_WIDENING)
        if (shuffles)
            i += widenSteps(in + i, n - i, out, outEnd);
#endif
        copyAscii(in, i, n, out, outEnd);
        if (i == n)
            break;
        putUtf8(in[i++], out);
    }
    return out - outStart;
}

} // namespace

char *windows1252ToUtf8Backward(const char *src, qsizetype size, char *dstEnd) {
    // From the last piece to the first: each piece is widened aside, then moved into
    // its place, which starts at or above the piece's own start, so no byte still to
    // be read is overwritten. Widening aside tells the piece's size: no count first.
    constexpr qsizetype piece = 16 * 1024;
    constexpr qsizetype room = 3 * piece; // a byte becomes three at the most
    unsigned char aside[room];
    const auto *in = reinterpret_cast<const unsigned char *>(src);
    auto *d = reinterpret_cast<unsigned char *>(dstEnd);
    for (qsizetype end = size; end > 0;) {
        const qsizetype start = std::max<qsizetype>(0, end - piece);
        const qsizetype widened = widenForward(in + start, end - start, aside, aside + room);
        d -= widened;
        std::memmove(d, aside, size_t(widened));
        end = start;
    }
    return reinterpret_cast<char *>(d);
}

void windows1252ToUtf8InPlace(QByteArray &buffer) {
    const qsizetype oldSize = buffer.size();
    const qsizetype newSize = utf8SizeOfWindows1252(buffer);
    if (newSize == oldSize)
        return; // nothing to widen
    buffer.resize(newSize);
    windows1252ToUtf8Backward(buffer.data(), oldSize, buffer.data() + newSize);
}

char *utf8ToWindows1252(QByteArrayView utf8, char *dst) {
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    auto *out = reinterpret_cast<unsigned char *>(dst);
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n) {
        // The output never runs ahead of the input, so it has room for what is left.
        copyAscii(p, i, n, out, out + (n - i));
        if (i == n)
            break;
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            *out++ = lead;
            ++i;
            continue;
        }
        // Latin-1 letters, the common case, map straight to their byte.
        if ((lead == 0xC2 || lead == 0xC3) && i + 1 < n) {
            const unsigned char byte =
                static_cast<unsigned char>(((lead & 0x1F) << 6) | (p[i + 1] & 0x3F));
            if (byte >= 0xA0) {
                *out++ = byte;
                i += 2;
                continue;
            }
        }
        char32_t ch;
        i += decodeUtf8(p + i, ch);
        *out++ = unicodeToWindows1252(ch).value_or('?');
    }
    return reinterpret_cast<char *>(out);
}

void appendUtf8AsWindows1252(QByteArrayView utf8, QByteArray &out) {
    const qsizetype before = out.size();
    out.resize(before + utf8.size());
    char *end = utf8ToWindows1252(utf8, out.data() + before);
    out.truncate(end - out.constData());
}

bool utf8FitsWindows1252(QByteArrayView utf8) {
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t ch;
        i += decodeUtf8(p + i, ch);
        if (!unicodeToWindows1252(ch))
            return false;
    }
    return true;
}

QString fromUtf8Text(QByteArrayView utf8) {
    if (!hasUtf8Bom(utf8))
        return QString::fromUtf8(utf8);
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

QString decode(QByteArrayView bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
        return decodeWindows1252(bytes);
    case TextEncoding::Utf8WithBom:
        if (hasUtf8Bom(bytes))
            bytes = bytes.sliced(3);
        return fromUtf8Text(bytes);
    case TextEncoding::Utf8:
        return fromUtf8Text(bytes);
    }
    return {};
}

QByteArray encode(QStringView text, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
        return encodeWindows1252(text);
    case TextEncoding::Utf8WithBom:
        return QByteArray(utf8Bom, 3) + text.toUtf8();
    case TextEncoding::Utf8:
        return text.toUtf8();
    }
    return {};
}

TextEncoding encodingForWrite(TextEncoding readWith, bool fits) {
    if (readWith == TextEncoding::Windows1252 && !fits)
        return TextEncoding::Utf8WithBom;
    return readWith;
}

} // namespace velmora::textencoding
