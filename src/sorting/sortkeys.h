#pragma once

#include <QByteArrayView>
#include <QLocale>
#include <QStringList>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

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
    // The same for UTF-8 bytes. Texts of the locale's numeric formats ("9/17/2003",
    // "9/17/2003 8:50 PM") are read straight from the bytes, with no QString and no
    // trial of formats by the locale's parser; anything else goes the general way.
    // Reading bytes remembers which format texts of each shape took: a reader serves
    // one thread.
    std::optional<double> value(QByteArrayView utf8);
    // True where the bytes settle the value without the general way, which is then
    // in `moment`; nothing there means no date.
    bool readBytes(QByteArrayView utf8, std::optional<double> &moment);

    // One of the locale's formats, compiled for reading bytes.
    struct Pattern {
        enum Kind : std::uint8_t {
            Literal,   // the bytes in `text`
            Day,       // 1 to 31
            Month,     // 1 to 12
            Year,      // two or four digits
            Hour,      // 0 to 23, or 1 to 12 with AmPm
            Minute,    // 0 to 59
            Second,    // 0 to 59
            AmPm,      // the locale's AM or PM text, in any case
            Unreadable // a part only the general way reads: a name, a time zone
        };
        struct Part {
            Kind kind = Literal;
            std::uint8_t minDigits = 0;
            std::uint8_t maxDigits = 0;
            QByteArray text;
        };
        std::vector<Part> parts;
        // The lengths of the texts it can read: any other passes it by at once.
        qsizetype minLength = 0;
        qsizetype maxLength = 0;
        bool twoDigitYear = false;
        bool twelveHours = false;
        QString format; // as the general way reads it
    };

private:
    enum class Fast { Read, NotThis, GeneralWay };
    // Where a format found each of its numbers in a text.
    struct Reading {
        struct Field {
            std::uint8_t offset = 0;
            std::uint8_t digits = 0;
            Pattern::Kind kind = Pattern::Literal;
        };
        std::array<Field, 6> fields; // a format holds each number once
        int count = 0;
        int half = -1; // 0 AM, 1 PM
        // Where a four-digit year starts, whose first digit was looked at: another
        // text of the same shape with a 0 there goes the general way.
        std::int8_t yearAt = -1;
    };
    // A text's shape: its bytes with every digit as 0, zeros past its end, in words.
    struct ShapeBytes {
        static constexpr qsizetype maxLength = 32;
        std::array<std::uint64_t, maxLength / 8> words{};
        std::uint8_t length = 0; // 0: none
        bool digit = false;
        // A byte other than printable ASCII, or a minus.
        bool unusual = false;
        bool operator==(const ShapeBytes &other) const {
            // Word by word, with no call out to compare memory.
            std::uint64_t differ = length ^ other.length;
            for (size_t k = 0; k < words.size(); ++k)
                differ |= words[k] ^ other.words[k];
            return differ == 0;
        }
    };
    // The format texts of one shape read by, and where: the formats before it fail on
    // that shape whatever its digits, but for a year that starts with 0 at one of
    // `zeroYears` (a bit for each offset, its own four-digit year's among them), which
    // sends the text the general way.
    struct Shape {
        ShapeBytes bytes;
        std::uint8_t pattern = 0;
        Reading reading;
        std::uint32_t zeroYears = 0;
    };
    static ShapeBytes shapeOf(QByteArrayView text);
    void measureLengths(Pattern &pattern) const;
    Fast readFast(QByteArrayView text, const Pattern &pattern, Reading &reading) const;
    // The moment of the numbers `reading` found in `text`, checked.
    static Fast finish(QByteArrayView text, const Pattern &pattern, const Reading &reading,
                       double &moment);
    // readBytes for a text with its blanks made plain and trimmed, and its shape where
    // it is short enough to have one.
    bool readPatterns(QByteArrayView text, const ShapeBytes &shape, std::optional<double> &moment);
    bool checkFast();

    QLocale m_locale;
    QStringList m_dates;
    QStringList m_times;
    // The formats in the order the general way tries them, dates alone before dates
    // with times; empty where the locale's formats read differently from the bytes.
    std::vector<Pattern> m_fast;
    QByteArray m_am; // in lower case
    QByteArray m_pm;
    // Shapes are remembered unless a format's fixed text holds a digit, which would
    // make its failure depend on the digits.
    bool m_remember = false;
    std::vector<Shape> m_shapes;
};

inline std::optional<double> dateValue(QStringView text, const QLocale &locale = QLocale()) {
    return DateReader(locale).value(text);
}

} // namespace velmora::sortkeys
