#include "textencoding.h"

#include <array>
#include <cstring>

namespace velmora::textencoding {

namespace {

// Bytes 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

qsizetype utf8Length(char16_t ch) {
    return ch < 0x80 ? 1 : (ch < 0x800 ? 2 : 3);
}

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

} // namespace

bool isPlainAscii(QByteArrayView bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    for (; i + 8 <= n; i += 8) {
        quint64 word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < n; ++i) {
        if (p[i] & 0x80)
            return false;
    }
    return true;
}

bool isValidUtf8(QByteArrayView bytes) {
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            quint64 word;
            std::memcpy(&word, p + i, 8);
            if (!(word & 0x8080808080808080ULL)) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len;
        char32_t min;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            min = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            min = 0x10000;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        }
        char32_t ch;
        decodeUtf8(p + i, ch);
        if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool hasUtf8Bom(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView(utf8Bom, 3));
}

TextEncoding detect(QByteArrayView bytes) {
    if (hasUtf8Bom(bytes))
        return TextEncoding::Utf8WithBom;
    if (!isPlainAscii(bytes) && isValidUtf8(bytes))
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
    qsizetype size = 0;
    for (char b : bytes)
        size += utf8Length(windows1252ToUnicode(static_cast<unsigned char>(b)));
    return size;
}

void windows1252ToUtf8InPlace(QByteArray &buffer) {
    const qsizetype oldSize = buffer.size();
    const qsizetype newSize = utf8SizeOfWindows1252(buffer);
    if (newSize == oldSize)
        return; // plain ASCII
    buffer.resize(newSize);
    auto *p = reinterpret_cast<unsigned char *>(buffer.data());
    qsizetype src = oldSize;
    qsizetype dst = newSize;
    while (src > 0) {
        const unsigned char b = p[--src];
        const char16_t ch = windows1252ToUnicode(b);
        if (ch < 0x80) {
            p[--dst] = b;
        } else if (ch < 0x800) {
            p[--dst] = 0x80 | (ch & 0x3F);
            p[--dst] = 0xC0 | (ch >> 6);
        } else {
            p[--dst] = 0x80 | (ch & 0x3F);
            p[--dst] = 0x80 | ((ch >> 6) & 0x3F);
            p[--dst] = 0xE0 | (ch >> 12);
        }
    }
}

void appendUtf8AsWindows1252(QByteArrayView utf8, QByteArray &out) {
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const qsizetype n = utf8.size();
    qsizetype i = 0;
    while (i < n) {
        // Copy runs of ASCII in one go.
        qsizetype run = i;
        while (run < n && p[run] < 0x80)
            ++run;
        if (run > i) {
            out.append(utf8.data() + i, run - i);
            i = run;
            continue;
        }
        char32_t ch;
        i += decodeUtf8(p + i, ch);
        out.append(static_cast<char>(unicodeToWindows1252(ch).value_or('?')));
    }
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

QString decode(QByteArrayView bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Windows1252:
        return decodeWindows1252(bytes);
    case TextEncoding::Utf8WithBom:
        if (hasUtf8Bom(bytes))
            bytes = bytes.sliced(3);
        return QString::fromUtf8(bytes);
    case TextEncoding::Utf8:
        return QString::fromUtf8(bytes);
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
