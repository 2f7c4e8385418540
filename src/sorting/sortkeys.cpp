// Sort keys of dates and date-times: the locale's date formats, compiled once per
// reader for reading bytes, and the general way. Numbers are in numberkeys.cpp, the
// shapes of texts in dateshapes.cpp.

#include "sortkeys.h"

#include "support/bytescan.h"

#include "table/textencoding.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>

using namespace Qt::StringLiterals;

namespace velmora::sortkeys {

namespace {

constexpr qint64 msecsPerDay = 24 * 60 * 60 * 1000;

// Remembered shapes: a column holds a few tens at most.
constexpr size_t shapeSlots = 256; // the top byte of a shape's hash
constexpr int shapeProbes = 4;

// The day a time without a date falls on, as the classic date serial counts it.
const QDate timeOnlyDay(1899, 12, 30);

double moment(QDate date, QTime time) {
    return double(date.toJulianDay() * msecsPerDay + time.msecsSinceStartOfDay());
}

// QDate's day count for a year of 1 or later (the Calendar FAQ's formula, whose
// divisions floor; every term is positive here).
constexpr qint64 julianDay(int year, int month, int day) {
    const int a = month < 3 ? 1 : 0;
    const qint64 y = qint64(year) + 4800 - a;
    const int m = month + 12 * a - 3;
    return day + (153 * m + 2) / 5 - 32045 + 365 * y + y / 4 - y / 100 + y / 400;
}

static_assert(julianDay(2000, 1, 1) == 2451545 && julianDay(1582, 10, 15) == 2299161);

constexpr int daysInMonth(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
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

namespace {

using Pattern = DateReader::Pattern;

// A run of `count` letters `ch` of a date or time format as a part; Unreadable where
// the bytes alone cannot read it (names of days and months, time zones, fractions).
Pattern::Part formatPart(QChar ch, int count, bool twelveHours) {
    const auto number = [count](Pattern::Kind kind) {
        if (count > 2)
            return Pattern::Part{Pattern::Unreadable, 0, 0, {}};
        return Pattern::Part{kind, std::uint8_t(count), 2, {}};
    };
    switch (ch.unicode()) {
    case u'd':
        return number(Pattern::Day);
    case u'M':
        return number(Pattern::Month);
    case u'y':
        if (count == 2 || count == 4)
            return {Pattern::Year, std::uint8_t(count), std::uint8_t(count), {}};
        return {Pattern::Unreadable, 0, 0, {}};
    case u'h':
        return number(Pattern::Hour);
    case u'H':
        return twelveHours ? Pattern::Part{Pattern::Unreadable, 0, 0, {}} : number(Pattern::Hour);
    case u'm':
        return number(Pattern::Minute);
    case u's':
        return number(Pattern::Second);
    default:
        return {Pattern::Unreadable, 0, 0, {}};
    }
}

// Compiles a format as QLocale::toDateTime reads it: letters are fields, quoted text
// and other characters must appear as they are.
Pattern compile(const QString &format) {
    Pattern pattern;
    pattern.format = format;
    const bool hasAmPm = format.contains(u'a', Qt::CaseInsensitive);
    QString literal;
    const auto endLiteral = [&] {
        if (!literal.isEmpty())
            pattern.parts.push_back({Pattern::Literal, 0, 0, literal.toUtf8()});
        literal.clear();
    };
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == u'\'') {
            // Quoted text; two quotes stand for one.
            qsizetype j = i + 1;
            if (j < format.size() && format[j] == u'\'') {
                literal += u'\'';
                i = j + 1;
                continue;
            }
            for (; j < format.size(); ++j) {
                if (format[j] == u'\'') {
                    if (j + 1 < format.size() && format[j + 1] == u'\'') {
                        literal += u'\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                literal += format[j];
            }
            i = j + 1;
            continue;
        }
        if (!ch.isLetter()) {
            literal += ch;
            ++i;
            continue;
        }
        endLiteral();
        if (ch == u'a' || ch == u'A') {
            const bool both =
                i + 1 < format.size() && (format[i + 1] == u'p' || format[i + 1] == u'P');
            pattern.parts.push_back({Pattern::AmPm, 0, 0, {}});
            i += both ? 2 : 1;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format[j] == ch)
            ++j;
        pattern.parts.push_back(formatPart(ch, int(j - i), hasAmPm));
        if (ch == u'y' && j - i == 2)
            pattern.twoDigitYear = true;
        if (ch == u'h' && hasAmPm)
            pattern.twelveHours = true;
        i = j;
    }
    endLiteral();
    // A field given twice, or a date without its day, month or year, is left to the
    // general way.
    std::array<int, 9> seen{};
    for (const Pattern::Part &part : pattern.parts) {
        if (part.kind != Pattern::Literal)
            ++seen[part.kind];
    }
    const bool once = std::all_of(seen.begin() + 1, seen.end(), [](int n) { return n <= 1; }) &&
                      seen[Pattern::Day] == 1 && seen[Pattern::Month] == 1 &&
                      seen[Pattern::Year] == 1 && seen[Pattern::Hour] == seen[Pattern::Minute] &&
                      seen[Pattern::AmPm] == (pattern.twelveHours ? 1 : 0);
    if (!once && seen[Pattern::Unreadable] == 0)
        pattern.parts.insert(pattern.parts.begin(), {Pattern::Unreadable, 0, 0, {}});
    return pattern;
}

} // namespace

DateReader::DateReader(const QLocale &locale)
    : m_locale(locale), m_dates(dateFormats(locale)), m_times(timeFormats(locale)),
      m_am(withPlainBlanks(locale.amText()).toLower().toUtf8()),
      m_pm(withPlainBlanks(locale.pmText()).toLower().toUtf8()) {
    for (const QString &dateFormat : m_dates) {
        m_fast.push_back(compile(dateFormat));
        for (const QString &timeFormat : m_times)
            m_fast.push_back(compile(dateFormat + u' ' + timeFormat));
    }
    for (Pattern &pattern : m_fast)
        measureLengths(pattern);
    const auto hasDigit = [](const QByteArray &bytes) {
        return std::any_of(bytes.begin(), bytes.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    m_remember =
        m_fast.size() <= 255 && !hasDigit(m_am) && !hasDigit(m_pm) &&
        std::none_of(m_fast.begin(), m_fast.end(), [&](const Pattern &pattern) {
            return std::any_of(pattern.parts.begin(), pattern.parts.end(),
                               [&](const Pattern::Part &part) { return hasDigit(part.text); });
        });
    if (m_remember)
        m_shapes.resize(shapeSlots);
    if (m_am.isEmpty() || m_pm.isEmpty() || m_am == m_pm || !checkFast())
        m_fast.clear();
    // What the check remembered stays: every shape it met was read by these formats.
    if (m_fast.empty())
        m_remember = false;
}

DateReader::Fast DateReader::readFast(QByteArrayView text, const Pattern &pattern,
                                      Reading &reading) const {
    qsizetype at = 0;
    const qsizetype size = text.size();
    for (const Pattern::Part &part : pattern.parts) {
        switch (part.kind) {
        case Pattern::Unreadable:
            return Fast::GeneralWay;
        case Pattern::Literal: {
            // A separator or two: compared in place, where a call would cost more.
            const qsizetype length = part.text.size();
            if (size - at < length)
                return Fast::NotThis;
            for (qsizetype k = 0; k < length; ++k) {
                if (text[at + k] != part.text[k])
                    return Fast::NotThis;
            }
            at += length;
            continue;
        }
        case Pattern::AmPm: {
            const auto matches = [&](const QByteArray &word) {
                if (size - at < word.size())
                    return false;
                for (qsizetype k = 0; k < word.size(); ++k) {
                    char c = text[at + k];
                    if (c >= 'A' && c <= 'Z')
                        c = char(c - 'A' + 'a');
                    if (c != word[k])
                        return false;
                }
                return true;
            };
            if (matches(m_am)) {
                reading.half = 0;
                at += m_am.size();
            } else if (matches(m_pm)) {
                reading.half = 1;
                at += m_pm.size();
            } else {
                return Fast::NotThis;
            }
            continue;
        }
        default:
            break;
        }
        const qsizetype first = at;
        while (at - first < part.maxDigits && at < size && text[at] >= '0' && text[at] <= '9')
            ++at;
        const qsizetype digits = at - first;
        if (digits < part.minDigits || digits == 0)
            return Fast::NotThis;
        // Only a format with a part the bytes cannot read holds a number twice (see
        // compile): it goes the general way here, as it would at that part.
        if (reading.count == int(reading.fields.size()))
            return Fast::GeneralWay;
        reading.fields[size_t(reading.count++)] = {std::uint8_t(first), std::uint8_t(digits),
                                                   part.kind};
        if (part.kind == Pattern::Year && digits == 4) {
            // Years before 1000 read in ways of their own.
            reading.yearAt = std::int8_t(first);
            if (text[first] == '0')
                return Fast::GeneralWay;
        }
    }
    if (at != size)
        return Fast::NotThis;
    return Fast::Read;
}

DateReader::Fast DateReader::finish(QByteArrayView text, const Pattern &pattern,
                                    const Reading &reading, double &result) {
    int values[Pattern::Unreadable] = {};
    for (int k = 0; k < reading.count; ++k) {
        const Reading::Field &field = reading.fields[size_t(k)];
        int value = 0;
        for (int i = field.offset; i < field.offset + field.digits; ++i)
            value = value * 10 + (text[i] - '0');
        values[field.kind] = value;
    }
    const int day = values[Pattern::Day];
    const int month = values[Pattern::Month];
    int year = values[Pattern::Year];
    int hour = values[Pattern::Hour];
    const int minute = values[Pattern::Minute];
    const int second = values[Pattern::Second];
    if (pattern.twoDigitYear)
        year += year < 30 ? 2000 : 1900;
    // Hours out of range, and "0:50 PM" (which the locale's parser reads as 12:50),
    // go the general way.
    if (pattern.twelveHours) {
        if (hour < 1 || hour > 12)
            return Fast::GeneralWay;
        hour = hour % 12 + 12 * reading.half;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return Fast::GeneralWay;
    // The year is 1000 or later here: the Gregorian day count of QDate in plain
    // arithmetic, which spares two constructions and checks a text.
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return Fast::GeneralWay;
    const qint64 msecs = ((hour * 60 + minute) * 60 + second) * qint64(1000);
    result = double(julianDay(year, month, day) * msecsPerDay + msecs);
    return Fast::Read;
}

// A date and a date with a time in the same column: each text goes straight to the
// patterns of its length, where trying the date alone first would read its date twice.
void DateReader::measureLengths(Pattern &pattern) const {
    qsizetype least = 0;
    qsizetype most = 0;
    for (const Pattern::Part &part : pattern.parts) {
        switch (part.kind) {
        case Pattern::Literal:
            least += part.text.size();
            most += part.text.size();
            break;
        case Pattern::AmPm:
            least += std::min(m_am.size(), m_pm.size());
            most += std::max(m_am.size(), m_pm.size());
            break;
        case Pattern::Unreadable:
            // A text reaches it, and goes the general way, only through the parts
            // before it: a shorter one fails there. A time zone at the end no longer
            // holds up every date and time of the locale's short formats.
            pattern.minLength = least;
            pattern.maxLength = std::numeric_limits<qsizetype>::max();
            return;
        default:
            least += std::max<qsizetype>(part.minDigits, 1);
            most += part.maxDigits;
            break;
        }
    }
    pattern.minLength = least;
    pattern.maxLength = most;
}

bool DateReader::readBytes(QByteArrayView utf8, std::optional<double> &result) {
    // Most texts are printable ASCII with no blank at either end and no minus: read
    // as they stand, without the copy below.
    if (!utf8.isEmpty() && utf8.front() != ' ' && utf8.back() != ' ') {
        const ShapeBytes shape = shapeOf(utf8);
        if (shape.length != 0 && !shape.unusual) {
            if (!shape.digit) {
                result.reset();
                return true;
            }
            return readPatterns(utf8, shape, result);
        }
    }
    // Blanks as the general way sees them: no-break ones as plain, none at either end.
    constexpr qsizetype room = 64;
    char plain[room];
    qsizetype size = 0;
    bool digit = false;
    bool ascii = true;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (size == room)
            return false;
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xA0) {
            plain[size++] = ' ';
            ++i;
        } else if (c == 0xE2 && i + 2 < utf8.size() &&
                   static_cast<unsigned char>(utf8[i + 1]) == 0x80 &&
                   static_cast<unsigned char>(utf8[i + 2]) == 0xAF) {
            plain[size++] = ' ';
            i += 2;
        } else {
            // A minus may start an ISO 8601 date, which the general way reads first.
            if (c == '-')
                return false;
            digit = digit || (c >= '0' && c <= '9');
            ascii = ascii && c < 0x80;
            plain[size++] = char(c);
        }
    }
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype begin = 0;
    while (begin < size && blank(plain[begin]))
        ++begin;
    while (size > begin && blank(plain[size - 1]))
        --size;
    if (!digit && ascii) {
        result.reset();
        return true;
    }
    const QByteArrayView text(plain + begin, size - begin);
    return readPatterns(text, shapeOf(text), result);
}

bool DateReader::readPatterns(QByteArrayView text, const ShapeBytes &shape,
                              std::optional<double> &result) {
    // Where this shape is remembered, or may be: a few slots from where its hash points.
    Shape *slot = nullptr;
    if (m_remember && shape.length != 0) {
        size_t at = size_t(bytescan::hashWords(shape.words, shape.length) >> 56);
        for (int probe = 0; probe < shapeProbes; ++probe, at = (at + 1) % shapeSlots) {
            Shape &known = m_shapes[at];
            if (known.bytes.length == 0) {
                slot = &known;
                break;
            }
            if (known.bytes == shape) {
                for (std::uint32_t years = known.zeroYears; years; years &= years - 1) {
                    if (text[std::countr_zero(years)] == '0')
                        return false;
                }
                double moment = 0;
                if (finish(text, m_fast[known.pattern], known.reading, moment) != Fast::Read)
                    return false;
                result = moment;
                return true;
            }
        }
    }
    // Whether every format tried so far failed by the text's shape alone, and where
    // they looked at a year's first digit.
    bool byShape = true;
    std::uint32_t zeroYears = 0;
    for (size_t p = 0; p < m_fast.size(); ++p) {
        const Pattern &pattern = m_fast[p];
        if (text.size() < pattern.minLength || text.size() > pattern.maxLength)
            continue;
        Reading reading;
        switch (readFast(text, pattern, reading)) {
        case Fast::Read: {
            double moment = 0;
            if (finish(text, pattern, reading, moment) != Fast::Read)
                return false;
            // The format's own four-digit year is looked at as those before it were.
            if (slot && byShape)
                *slot = {shape, std::uint8_t(p), reading,
                         reading.yearAt >= 0 ? zeroYears | std::uint32_t(1) << reading.yearAt
                                             : zeroYears};
            result = moment;
            return true;
        }
        case Fast::NotThis:
            if (reading.yearAt >= 0) {
                if (reading.yearAt < ShapeBytes::maxLength)
                    zeroYears |= std::uint32_t(1) << reading.yearAt;
                else
                    byShape = false;
            }
            continue;
        case Fast::GeneralWay:
            return false;
        }
    }
    return false;
}

std::optional<double> DateReader::value(QByteArrayView utf8) {
    std::optional<double> result;
    if (readBytes(utf8, result))
        return result;
    return value(textencoding::fromUtf8Text(utf8));
}

// Reading from the bytes must agree with the general way; a few dates and times in
// each compiled format tell whether this locale's formats hold surprises.
bool DateReader::checkFast() {
    const QDate dates[] = {QDate(1931, 1, 2), QDate(2003, 9, 17), QDate(2029, 12, 31),
                           QDate(1952, 10, 5)};
    const QTime times[] = {QTime(0, 0),   QTime(0, 59, 7),   QTime(9, 5),
                           QTime(12, 30), QTime(13, 45, 59), QTime(23, 9)};
    for (const Pattern &pattern : m_fast) {
        if (std::any_of(pattern.parts.begin(), pattern.parts.end(),
                        [](const Pattern::Part &p) { return p.kind == Pattern::Unreadable; }))
            continue;
        const bool withTime =
            std::any_of(pattern.parts.begin(), pattern.parts.end(),
                        [](const Pattern::Part &p) { return p.kind == Pattern::Hour; });
        for (const QDate &date : dates) {
            for (const QTime &time : times) {
                const QString text = m_locale.toString(
                    QDateTime(date, withTime ? time : QTime(0, 0)), pattern.format);
                for (const QString &variant : {text, text.toLower()}) {
                    const QByteArray utf8 = variant.toUtf8();
                    std::optional<double> fast;
                    if (readBytes(utf8, fast) && fast != value(QStringView(variant)))
                        return false;
                }
                if (!withTime)
                    break;
            }
        }
    }
    return true;
}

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
