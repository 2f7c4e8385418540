#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace velmora::sortkeys {

// The value a text of a Number column orders by: the text read as a number in
// `locale` or, failing that, in the C locale; nothing where it reads as no finite
// number. Surrounding blanks are ignored.
std::optional<double> numberValue(QStringView text, const QLocale &locale = QLocale());

// numberValue for the UTF-8 bytes of a text, with no detour through a QString for the
// usual plain numbers ("-12", "3.75"), which it reads straight from the bytes. Gives
// exactly what numberValue gives.
class NumberReader {
public:
    explicit NumberReader(const QLocale &locale = QLocale());

    std::optional<double> value(QByteArrayView utf8) const;

private:
    QLocale m_locale;
    // "3.75" reads as in the C locale: this locale does not group digits with a point.
    bool m_plainDecimals;
};

// Reads the texts of a Date column as moments, in milliseconds on one continuous
// scale: a date, a date and time, or a time of day (placed on 30 December 1899) in
// the locale's formats, or ISO 8601. Two-digit years fall in 1930 to 2029. Built
// once per sort, since gathering the locale's formats is the costly part.
class DateReader {
public:
    explicit DateReader(const QLocale &locale = QLocale());

    // The moment, or nothing where the text reads as no date or time.
    std::optional<double> value(QStringView text) const;

private:
    QLocale m_locale;
    QStringList m_dates;
    QStringList m_times;
};

inline std::optional<double> dateValue(QStringView text, const QLocale &locale = QLocale()) {
    return DateReader(locale).value(text);
}

} // namespace velmora::sortkeys
