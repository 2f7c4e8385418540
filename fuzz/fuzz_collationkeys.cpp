// Any two texts (the input after its first byte, cut at its first tab) in one of a few
// locales (chosen by the first byte): the byte keys a sort radix-sorts must order them
// as the collator compares them, and end with their only zero byte. Texts come from
// files, so they may be any bytes; the collator sees them as the table converts them.
// The primary weights of the first text read 64 bytes at a time, where the processor
// can, must be those read a character at a time.
#include "sorting/collationkeys.h"
#include "sorting/collationweights.h"
#include "table/textencoding.h"

#include <QByteArray>
#include <QCollator>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Keys made from each character's elements (English, Czech with its contractions,
// Vietnamese with stacked accents) and keys the collator makes (Thai and Japanese,
// which move their scripts first).
constexpr std::array<const char *, 5> localeNames = {"en_US", "cs_CZ", "th_TH", "vi_VN", "ja_JP"};

struct Locale {
    explicit Locale(const char *name)
        : collation(QString::fromLatin1(name)), keys(collation),
          collator(velmora::textCollator(collation)), weights(collator) {}
    QLocale collation;
    velmora::CollationKeys keys;
    QCollator collator;
    velmora::CollationWeights weights;
};

Locale &localeAt(size_t index) {
    static std::array<std::unique_ptr<Locale>, localeNames.size()> locales;
    if (!locales[index])
        locales[index] = std::make_unique<Locale>(localeNames[index]);
    return *locales[index];
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "collation keys broken: %s\n", what);
    std::abort();
}

void checkKey(const std::vector<std::uint8_t> &key, qsizetype length) {
    if (length < 1 || key[size_t(length - 1)] != 0)
        fail("a key that does not end with a zero");
    if (std::memchr(key.data(), 0, size_t(length - 1)) != nullptr)
        fail("a zero within a key");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 1)
        return 0;
    Locale &locale = localeAt(data[0] % localeNames.size());
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const qsizetype tab = rest.indexOf('\t');
    const QByteArray first = tab < 0 ? rest : rest.left(tab);
    const QByteArray second = tab < 0 ? QByteArray() : rest.mid(tab + 1);

    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    const qsizetype lengthA = locale.keys.keyOf(first, a);
    const qsizetype lengthB = locale.keys.keyOf(second, b);
    checkKey(a, lengthA);
    checkKey(b, lengthB);
    const int byKeys = sign(std::strcmp(reinterpret_cast<const char *>(a.data()),
                                        reinterpret_cast<const char *>(b.data())));
    const int byCollator = sign(locale.collator.compare(
        velmora::textencoding::fromUtf8Text(first), velmora::textencoding::fromUtf8Text(second)));
    if (byKeys != byCollator)
        fail("the keys order two texts otherwise than the collator");

    if (velmora::widereading::available()) {
        for (const int firstUnit : {0, 16}) {
            std::array<std::uint8_t, 32 + 64> narrow{};
            std::array<std::uint8_t, 32 + 64> wide{};
            const bool narrowKnown = velmora::WeightedChars(first, locale.weights)
                                         .primariesOfLong(firstUnit, 32, narrow.data(), false);
            const bool wideKnown = velmora::WeightedChars(first, locale.weights)
                                       .primariesOfLong(firstUnit, 32, wide.data(), true);
            if (narrowKnown != wideKnown ||
                (narrowKnown && std::memcmp(narrow.data(), wide.data(), 32) != 0))
                fail("weights read 64 bytes at a time differ from those read one by one");
        }
    }

    // The start of a key is the key's own start.
    std::vector<std::uint8_t> start;
    const qsizetype startLength = locale.keys.keyStart(first, start, 20);
    if (std::memcmp(start.data(), a.data(), size_t(std::min<qsizetype>(startLength, 20))) != 0 ||
        (startLength > 20) != (lengthA > 20) || (startLength <= 20 && startLength != lengthA))
        fail("a key's start differs from the key");
    return 0;
}
