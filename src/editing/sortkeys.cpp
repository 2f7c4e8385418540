#include "sortkeys.h"

#include "table/textencoding.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace velmora::sortkeys {

namespace {

constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

// The day a time without a date falls on, as the classic date serial counts it.
const QDate timeOnlyDay(1899, 12, 30);

double moment(QDate date, QTime time) {
    return double(date.toJulianDay() * msecsPerDay + time.msecsSinceStartOfDay());
}

bool hasTwoDigitYear(const QString &format) {
    return format.contains(u"yy"_s) && !format.contains(u"yyyy"_s);
}

// Two-digit years read as 19yy; the usual window puts 00 to 29 in this century.
QDate windowYear(QDate date, const QString &format) {
    if (date.isValid() && hasTwoDigitYear(format) && date.year() >= 1900 && date.year() < 1930)
        return date.addYears(100);
    return date;
}

// Locales may space with no-break blanks where users type plain ones.
QString withPlainBlanks(QString text) {
    for (QChar &ch : text) {
        if (ch == QChar(0x00A0) || ch == QChar(0x202F))
            ch = u' ';
    }
    return text;
}

// The locale's date formats, each also with a four-digit year where it has two.
QStringList dateFormats(const QLocale &locale) {
    QStringList out;
    for (auto kind : {QLocale::ShortFormat, QLocale::LongFormat, QLocale::NarrowFormat}) {
        const QString format = withPlainBlanks(locale.dateFormat(kind));
        if (!out.contains(format))
            out.append(format);
        if (hasTwoDigitYear(format)) {
            QString wide = format;
            wide.replace(u"yy"_s, u"yyyy"_s);
            if (!out.contains(wide))
                out.append(wide);
        }
    }
    return out;
}

QStringList timeFormats(const QLocale &locale) {
    QStringList out;
    for (auto kind : {QLocale::LongFormat, QLocale::ShortFormat}) {
        const QString format = withPlainBlanks(locale.timeFormat(kind));
        if (!out.contains(format))
            out.append(format);
    }
    return out;
}

std::optional<double> isoValue(const QString &text) {
    // A date alone reads as its midnight.
    QDateTime both = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (both.isValid()) {
        // A moment given with its offset is placed on the user's clock.
        if (both.timeSpec() != Qt::LocalTime)
            both = both.toLocalTime();
        return moment(both.date(), both.time());
    }
    // A bare "10" is a number, not ten o'clock: a time needs its minutes.
    if (!text.contains(u':'))
        return std::nullopt;
    const QTime time = QTime::fromString(text, Qt::ISODateWithMs);
    if (time.isValid())
        return moment(timeOnlyDay, time);
    return std::nullopt;
}

} // namespace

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

DateReader::DateReader(const QLocale &locale)
    : m_locale(locale), m_dates(dateFormats(locale)), m_times(timeFormats(locale)) {}

std::optional<double> DateReader::value(QStringView raw) const {
    const QString text = withPlainBlanks(raw.trimmed().toString());
    if (!std::any_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); }))
        return std::nullopt;
    if (auto iso = isoValue(text))
        return iso;
    for (const QString &dateFormat : m_dates) {
        const QDate date = windowYear(m_locale.toDate(text, dateFormat), dateFormat);
        if (date.isValid())
            return moment(date, QTime(0, 0));
        for (const QString &timeFormat : m_times) {
            const QDateTime both = m_locale.toDateTime(text, dateFormat + u' ' + timeFormat);
            if (both.isValid())
                return moment(windowYear(both.date(), dateFormat), both.time());
        }
    }
    for (const QString &timeFormat : m_times) {
        const QTime time = m_locale.toTime(text, timeFormat);
        if (time.isValid())
            return moment(timeOnlyDay, time);
    }
    return std::nullopt;
}

} // namespace velmora::sortkeys
