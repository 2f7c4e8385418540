#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <optional>

namespace velmora {

// How a text file was read, so that a save writes it back the same way.
enum class TextEncoding {
    Windows1252, // also plain ASCII
    Utf8,
    Utf8WithBom,
};

namespace textencoding {

inline constexpr char utf8Bom[] = "\xEF\xBB\xBF";

bool isPlainAscii(QByteArrayView bytes);
bool isValidUtf8(QByteArrayView bytes);
bool hasUtf8Bom(QByteArrayView bytes);

// A byte-order mark, or bytes that are valid UTF-8 and not plain ASCII, mean UTF-8;
// everything else is Windows-1252, where every byte maps, so nothing is ever lost.
TextEncoding detect(QByteArrayView bytes);

// The Unicode character of one Windows-1252 byte; the five undefined bytes map to
// the C1 control of the same value.
char16_t windows1252ToUnicode(unsigned char byte);
// The Windows-1252 byte of a character, or nothing when it has none.
std::optional<unsigned char> unicodeToWindows1252(char32_t ch);

QString decodeWindows1252(QByteArrayView bytes);
bool fitsWindows1252(QStringView text);
// Characters without a Windows-1252 byte are not expected: check fitsWindows1252 first.
QByteArray encodeWindows1252(QStringView text);

// What one pass over a text's bytes tells about its encoding.
struct ByteSummary {
    bool ascii = true;     // no byte of 0x80 or above
    bool validUtf8 = true; // the bytes are well-formed UTF-8
    // Bytes a Windows-1252 to UTF-8 conversion adds; measured only where the bytes are
    // not valid UTF-8 (else 0), as valid UTF-8 is read as such unless another piece of
    // its file is not: utf8SizeOfWindows1252 measures it then.
    qsizetype windows1252Growth = 0;
};
// Pieces of a text that split at ASCII bytes can be summarised apart and then joined.
ByteSummary summarize(QByteArrayView bytes);
// summarize, and how many times the ASCII byte `counted` stands in the bytes: counted in
// the same pass where they are measured for widening, which reads a whole file.
ByteSummary summarize(QByteArrayView bytes, char counted, qsizetype &count);
ByteSummary join(const ByteSummary &first, const ByteSummary &second);

// Number of UTF-8 bytes the Windows-1252 bytes turn into.
qsizetype utf8SizeOfWindows1252(QByteArrayView bytes);
// Converts the Windows-1252 bytes at `src` to UTF-8 that ends just before `dstEnd`,
// from the last byte to the first, so the output may lie over the input as long as it
// starts at or after the input's start. Returns the start of the output.
char *windows1252ToUtf8Backward(const char *src, qsizetype size, char *dstEnd);
// Writes the Windows-1252 form of valid UTF-8 that fits Windows-1252 to `dst`, which
// has room for `utf8.size()` bytes; returns the end of what it wrote.
char *utf8ToWindows1252(QByteArrayView utf8, char *dst);
// Converts Windows-1252 bytes to UTF-8 inside one buffer: the first `used` bytes of
// `buffer` are the input; on return the buffer holds the UTF-8 text, resized.
// Works backwards, so the buffer only grows by what the conversion adds.
void windows1252ToUtf8InPlace(QByteArray &buffer);
// Appends the Windows-1252 form of valid UTF-8 that fits Windows-1252 to `out`.
void appendUtf8AsWindows1252(QByteArrayView utf8, QByteArray &out);
// True when the valid UTF-8 text only holds characters Windows-1252 has.
bool utf8FitsWindows1252(QByteArrayView utf8);

QString decode(QByteArrayView bytes, TextEncoding encoding); // a mark, if any, is dropped
QByteArray encode(QStringView text, TextEncoding encoding);  // with the mark for Utf8WithBom

// UTF-8 bytes as text, keeping a U+FEFF at the start: QString::fromUtf8 drops it, but
// inside a table or after a file's mark it is a character like any other.
QString fromUtf8Text(QByteArrayView utf8);

// The encoding to write with: the one read with, unless Windows-1252 cannot hold the
// text, which then goes out as UTF-8 with a mark so that no character is lost.
TextEncoding encodingForWrite(TextEncoding readWith, bool fitsWindows1252);

} // namespace textencoding
} // namespace velmora
