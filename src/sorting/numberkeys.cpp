// Sort keys of numbers: the locale's reading, and plain numbers read from their bytes.

#include "sortkeys.h"

#include "table/textencoding.h"

#include <charconv>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace velmora::sortkeys {

std::optional<double> numberValue(QStringView text, const QLocale &locale) {
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = locale.toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

namespace {

// The value of a plain number, correctly rounded. Up to 2^53 the digits make an exact
// double, and so does ten to a power up to 22: one division then rounds correctly.
// Anything else goes to from_chars.
double plainValue(const char *begin, const char *end) {
    constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                 1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t exactLimit = std::uint64_t(1) << 53;
    const bool negative = *begin == '-';
    std::uint64_t digits = 0;
    int decimals = -1;
    int count = 0;
    for (const char *p = begin + (negative ? 1 : 0); p < end; ++p) {
        if (*p == '.') {
            decimals = 0;
            continue;
        }
        digits = digits * 10 + std::uint64_t(*p - '0');
        decimals += decimals >= 0 ? 1 : 0;
        if (++count > 19)
            break;
    }
    if (count <= 19 && digits <= exactLimit && decimals <= 22) {
        const double value = decimals > 0 ? double(digits) / powers[decimals] : double(digits);
        return negative ? -value : value;
    }
    double value = 0;
    std::from_chars(begin, end, value);
    return value;
}

} // namespace

NumberReader::NumberReader(const QLocale &locale)
    : m_locale(locale), m_plainDecimals(locale.groupSeparator() != u"."_s) {}

std::optional<double> NumberReader::value(QByteArrayView utf8) const {
    // Optional minus, digits, and where the locale allows, a point and more digits:
    // every locale reads these as the C locale does, or not at all and then the C
    // locale does. Longer texts take the general way.
    constexpr qsizetype plainMaximum = 24;
    if (!utf8.isEmpty() && utf8.size() <= plainMaximum) {
        const char *const begin = utf8.data();
        const char *const end = begin + utf8.size();
        const auto digits = [end](const char *p) {
            while (p < end && *p >= '0' && *p <= '9')
                ++p;
            return p;
        };
        const char *p = begin + (*begin == '-' ? 1 : 0);
        const char *q = digits(p);
        bool plain = q > p;
        if (plain && q < end && *q == '.' && m_plainDecimals) {
            p = q + 1;
            q = digits(p);
            plain = q > p;
        }
        if (plain && q == end)
            return plainValue(begin, end);
    }
    return numberValue(textencoding::fromUtf8Text(utf8), m_locale);
}

} // namespace velmora::sortkeys
