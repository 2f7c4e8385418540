/*
 * Checks a sort of table entries by one column, from the reading of a single key text up to the
 * order of whole tables. The first tests hold the number and date readers to fixed values under
 * several locales; the next ones compare permutations of small tables with orders written out by
 * hand. The last ones build tables of made-up keys and check a sort against itself: stopped, not
 * stopped, and turned around by means of its runs of equal entries. Functions ending in `_data`
 * fill the rows that QTest then feeds one by one to the test of the same name. Tests build their
 * own tables, and what they share is the default locale set before the first of them.
 */
#include "sorting/sorting.h"
#include "sorting/sortkeys.h"
#include "table/table.h"

#include <QTest>

#include <atomic>
#include <cmath>
#include <optional>

using namespace velmora;
using namespace Qt::StringLiterals;

// Lets a ColumnType be a data column of QTest, for addColumn and QFETCH. The macro has to stand
// outside every namespace, hence the full name.
Q_DECLARE_METATYPE(velmora::ColumnType)

namespace {

const QLocale usEnglish(QLocale::English, QLocale::UnitedStates);

// A one-column table (or, with `second`, two) of the given key texts.
Table tableOf(const QStringList &keys, ColumnType type = ColumnType::Text) {
    Table table;
    table.addColumn(u"Key"_s);
    table.setColumnType(0, type);
    for (const QString &key : keys)
        table.addEntry(key);
    return table;
}

// The permutation lists row numbers in sorted order, and this fetches the text at each. Rows with
// identical texts look the same in the result, so a test about the order of ties has to compare
// the permutation itself.
QStringList sortedKeys(const Table &table, int column, bool descending) {
    QStringList out;
    for (qsizetype row : sortPermutation(table, column, descending))
        out.append(table.text(row, column));
    return out;
}

// Texts of the kinds that go different ways through the sorts.
QString textOfKind(const QString &kind, int i) {
    // Scatters the index so that neighbouring entries get keys far apart, yet the same on each
    // run. The factor is odd, so under the wraparound of 32 bits different indexes give different
    // numbers; index 0 gives 0.
    const quint32 mixed = quint32(i) * 2654435761u;
    if (kind == u"unique texts")
        return u"entry "_s + QString::number(mixed, 36);
    if (kind == u"few texts")
        return u"name "_s + QString::number(mixed % 40);
    if (kind == u"shared starts")
        return u"The same long heading that every text of this column starts with, then "_s +
               QString::number(mixed, 36);
    // Spells the number in base 32, lowest digit first, with the letters from U+0430 to U+044F,
    // which gives up to seven letters. The `| 1` keeps the text from being empty when the number
    // is 0: index 0 then gives the single letter U+0431.
    if (kind == u"other scripts") {
        QString text;
        for (quint32 v = mixed | 1; v; v /= 32)
            text += QChar(char16_t(0x0430 + v % 32));
        return text;
    }
    // Ranges from -5000 to 94999, so there are negative keys and, in a large table, repeated ones.
    // Index 1 gives 35761 - 5000 = 30761.
    if (kind == u"whole numbers")
        return QString::number(qint64(mixed % 100000) - 5000);
    // QString::number writes a point whatever the locale. Index 1 gives 35761 / 7, written as
    // 5108.714.
    if (kind == u"decimals")
        return QString::number(double(mixed % 100000) / 7.0, 'f', 3);
    // Any kind not named above ends here, "dates" among them, so a misspelt kind quietly yields
    // dates. They run from 1900 into 2009, in the US order of month, day and year.
    return QDate(1900, 1, 1).addDays(mixed % 40000).toString(u"M/d/yyyy"_s);
}

// The scale expected of date keys: milliseconds counted from Julian day 0, with no time zone and
// every day 86400000 long. 2 January 2024 is day 2460312, and 13:45 adds 49500000. Such values
// stay far below 2^53, so a double holds them exactly.
double msecs(QDate date, QTime time = QTime(0, 0)) {
    return double(date.toJulianDay()) * 86400000.0 + time.msecsSinceStartOfDay();
}

} // namespace

class TestSorting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this once before the other tests. The sorts below are handed no locale, and
    // their expected orders contain US dates and decimal points, so the settings of the machine
    // must not come into play.
    void initTestCase() { QLocale::setDefault(usEnglish); }

    void numberValue_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isNumber");
        // Rows that are no number carry 0.0 only to fill the column; it is not compared.
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << u"en_US"_s << u"42"_s << true << 42.0;
        QTest::newRow("blanks around") << u"en_US"_s << u"  7.5 "_s << true << 7.5;
        QTest::newRow("negative") << u"en_US"_s << u"-0.25"_s << true << -0.25;
        QTest::newRow("grouped") << u"en_US"_s << u"1,234.5"_s << true << 1234.5;
        QTest::newRow("German comma") << u"de_DE"_s << u"1.234,5"_s << true << 1234.5;
        // In German the point groups thousands, so this text gives 500 only if the C form is
        // accepted besides the locale's own.
        QTest::newRow("C form in German") << u"de_DE"_s << u"0.5e3"_s << true << 500.0;
        QTest::newRow("huge") << u"en_US"_s << u"1e30"_s << true << 1e30;
        QTest::newRow("empty") << u"en_US"_s << QString() << false << 0.0;
        QTest::newRow("word") << u"en_US"_s << u"ten"_s << false << 0.0;
        QTest::newRow("trailing letters") << u"en_US"_s << u"12abc"_s << false << 0.0;
        // Qt's own conversions accept "inf" and "nan", so the reader has to refuse them itself. A
        // NaN compares false with everything and would leave a sort without a consistent order.
        QTest::newRow("infinity") << u"en_US"_s << u"inf"_s << false << 0.0;
        QTest::newRow("not a number") << u"en_US"_s << u"nan"_s << false << 0.0;
    }
    void numberValue() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, isNumber);
        QFETCH(double, value);
        const std::optional<double> got = sortkeys::numberValue(text, QLocale(locale));
        // Must come before the value is touched: a failing QCOMPARE returns from the test, so an
        // empty optional is never dereferenced below.
        QCOMPARE(got.has_value(), isNumber);
        if (isNumber)
            QCOMPARE(*got, value);
    }

    void dateValue_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isDate");
        QTest::addColumn<double>("value");
        // Day and month differ and both could be a month, so a reader that swaps them is caught:
        // 1/2/2024 would turn into 1 February.
        const QDate newYear(2024, 1, 2);
        QTest::newRow("ISO date") << u"en_US"_s << u"2024-01-02"_s << true << msecs(newYear);
        QTest::newRow("ISO date and time")
            << u"en_US"_s << u"2024-01-02T13:45:10"_s << true << msecs(newYear, QTime(13, 45, 10));
        QTest::newRow("US short") << u"en_US"_s << u"1/2/2024"_s << true << msecs(newYear);
        QTest::newRow("US two-digit year") << u"en_US"_s << u"1/2/24"_s << true << msecs(newYear);
        QTest::newRow("two-digit year of the last century")
            << u"en_US"_s << u"1/2/95"_s << true << msecs(QDate(1995, 1, 2));
        QTest::newRow("US with time")
            << u"en_US"_s << u"1/2/2024 1:45 PM"_s << true << msecs(newYear, QTime(13, 45));
        QTest::newRow("US long") << u"en_US"_s << u"Tuesday, January 2, 2024"_s << true
                                 << msecs(newYear);
        QTest::newRow("German short") << u"de_DE"_s << u"02.01.24"_s << true << msecs(newYear);
        QTest::newRow("German four-digit year")
            << u"de_DE"_s << u"02.01.2024"_s << true << msecs(newYear);
        // A time without a date counts as a moment of 30 December 1899, so it sorts before the
        // dates of later years.
        QTest::newRow("time alone")
            << u"en_US"_s << u"13:45"_s << true << msecs(QDate(1899, 12, 30), QTime(13, 45));
        QTest::newRow("ISO with trailing text")
            << u"en_US"_s << u"2024-01-02 or so"_s << false << 0.0;
        QTest::newRow("empty") << u"en_US"_s << QString() << false << 0.0;
        QTest::newRow("word") << u"en_US"_s << u"tomorrow"_s << false << 0.0;
        QTest::newRow("no such day") << u"en_US"_s << u"2/30/2024"_s << false << 0.0;
        // The leap years of the Gregorian calendar, which the fast reading counts itself.
        QTest::newRow("29 February of a fourth century")
            << u"en_US"_s << u"2/29/2000"_s << true << msecs(QDate(2000, 2, 29));
        // 1900 divides by 4 and by 100 but not by 400, so it has no 29 February, while 2000 has
        // one.
        QTest::newRow("29 February of another century")
            << u"en_US"_s << u"2/29/1900"_s << false << 0.0;
        QTest::newRow("29 February of a fourth year")
            << u"en_US"_s << u"2/29/2024 11:59 PM"_s << true
            << msecs(QDate(2024, 2, 29), QTime(23, 59));
        QTest::newRow("29 February of another year") << u"de_DE"_s << u"29.02.23"_s << false << 0.0;
        // A bare number is no date, even where it could pass for a day, a year or an hour.
        QTest::newRow("number") << u"en_US"_s << u"42"_s << false << 0.0;
        QTest::newRow("number that could be an hour") << u"en_US"_s << u"10"_s << false << 0.0;
        // The locale's own date and time, as the fast reading of bytes meets them.
        const QDate september(2003, 9, 17);
        QTest::newRow("US date and time")
            << u"en_US"_s << u"9/17/2003 8:50 PM"_s << true << msecs(september, QTime(20, 50));
        QTest::newRow("US date and time, two-digit year, lower case")
            << u"en_US"_s << u"09/17/03 8:50 pm"_s << true << msecs(september, QTime(20, 50));
        // In twelve-hour time 12 AM is hour 0 and 12 PM stays 12; only the other PM hours gain 12.
        // Hour 0 is accepted as well, so 0:50 PM becomes 12:50, but 13 is refused.
        QTest::newRow("midnight hour")
            << u"en_US"_s << u"9/17/2003 12:05 AM"_s << true << msecs(september, QTime(0, 5));
        QTest::newRow("noon hour")
            << u"en_US"_s << u"9/17/2003 12:05 PM"_s << true << msecs(september, QTime(12, 5));
        QTest::newRow("hour 0 in twelve-hour time")
            << u"en_US"_s << u"9/17/2003 0:50 PM"_s << true << msecs(september, QTime(12, 50));
        QTest::newRow("hour 13 in twelve-hour time")
            << u"en_US"_s << u"9/17/2003 13:50 PM"_s << false << 0.0;
        // U+00A0 and U+202F count as blanks at the ends and between the parts. In UTF-8 they take
        // two and three bytes, so the reading of bytes can't treat a blank as one byte.
        QTest::newRow("no-break blanks around and within")
            << u"en_US"_s << u"\u00a09/17/2003\u202f8:50\u00a0PM "_s << true
            << msecs(september, QTime(20, 50));
        // Two-digit years fall in the hundred years from 1930 to 2029: 29 gives 2029 and, in the
        // next row, 30 gives 1930.
        QTest::newRow("year 1929 by two digits")
            << u"en_US"_s << u"1/2/29"_s << true << msecs(QDate(2029, 1, 2));
        QTest::newRow("year 1930 by two digits")
            << u"en_US"_s << u"1/2/30"_s << true << msecs(QDate(1930, 1, 2));
        // The hour may have one digit, the minutes may not.
        QTest::newRow("minutes of one digit")
            << u"en_US"_s << u"9/17/2003 8:5 PM"_s << false << 0.0;
        QTest::newRow("seconds with no time zone")
            << u"en_US"_s << u"9/17/2003 8:50:10 PM"_s << false << 0.0;
        QTest::newRow("German date and time")
            << u"de_DE"_s << u"17.09.03 20:50"_s << true << msecs(september, QTime(20, 50));
        // The day needs both digits here, unlike in the US rows, though the year may have two
        // digits or four.
        QTest::newRow("German day of one digit") << u"de_DE"_s << u"7.09.03"_s << false << 0.0;
        QTest::newRow("no such day in the locale's format")
            << u"de_DE"_s << u"31.09.2003"_s << false << 0.0;
        QTest::newRow("Swedish, the ISO order")
            << u"sv_SE"_s << u"2003-09-17 20:50"_s << true << msecs(september, QTime(20, 50));
        // The marker for the afternoon stands before the hour, so the reader must keep it until
        // the hour is known: 8 becomes 20.
        QTest::newRow("Korean, marker first")
            << u"ko_KR"_s << u"03. 9. 17. 오후 8:50"_s << true << msecs(september, QTime(20, 50));
        QTest::newRow("Canadian French, quoted letters")
            << u"fr_CA"_s << u"2003-09-17 20 h 50"_s << true << msecs(september, QTime(20, 50));
    }
    void dateValue() {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, isDate);
        QFETCH(double, value);
        // Read as a text, and from the bytes as a sort reads it: the same.
        const QByteArray utf8 = text.toUtf8();
        // The text goes through both readers and must give the same answer, refusals included.
        // QCOMPARE allows doubles a relative difference of about 1e-12, which is some 200 ms at
        // this size, so an error of one second still fails.
        for (const std::optional<double> &got :
             {sortkeys::dateValue(text, QLocale(locale)),
              sortkeys::DateReader(QLocale(locale)).value(QByteArrayView(utf8))}) {
            QCOMPARE(got.has_value(), isDate);
            if (isDate)
                QCOMPARE(*got, value);
        }
    }

    // Texts in the locale's short formats are read from their bytes, not by trying
    // the locale's formats one by one.
    void readsLocaleFormatsFromBytes_data() {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : {u"en_US"_s, u"de_DE"_s, u"fr_FR"_s, u"en_GB"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void readsLocaleFormatsFromBytes() {
        QFETCH(QString, locale);
        const QLocale loc(locale);
        sortkeys::DateReader reader(loc);
        // An evening hour, so that a locale with twelve-hour time must get its marker right. There
        // are no seconds, because the short formats would drop them.
        const QDateTime moment(QDate(2003, 9, 17), QTime(20, 50));
        // The locale writes the text in its own format, so the test follows whatever formats the
        // installed Qt has for it.
        for (const QString &format :
             {loc.dateFormat(QLocale::ShortFormat),
              loc.dateFormat(QLocale::ShortFormat) + u' ' + loc.timeFormat(QLocale::ShortFormat)}) {
            const QString text = loc.toString(moment, format);
            std::optional<double> value;
            // The returned bool and the optional are separate answers: whether the bytes were
            // dealt with here, and whether they hold a date. Both must hold before the value is
            // dereferenced.
            QVERIFY2(reader.readBytes(text.toUtf8(), value), qPrintable(text));
            QVERIFY(value.has_value());
            QCOMPARE(*value, *reader.value(QStringView(text)));
        }
    }

    void sortsByType_data() {
        QTest::addColumn<ColumnType>("type");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("ascending");
        QTest::newRow("text: digit by digit")
            << ColumnType::Text << QStringList{u"9"_s, u"100"_s, u"10"_s}
            << QStringList{u"10"_s, u"100"_s, u"9"_s};
        QTest::newRow("text: case does not count, equal keys keep their order")
            << ColumnType::Text << QStringList{u"b"_s, u"A"_s, u"a"_s, u"B"_s}
            << QStringList{u"A"_s, u"a"_s, u"b"_s, u"B"_s};
        // By code unit U+00E9 would come after "f"; the locale's collation puts it between "d" and
        // "f".
        QTest::newRow("text: accents by the locale")
            << ColumnType::Text << QStringList{u"f"_s, u"\u00e9"_s, u"d"_s}
            << QStringList{u"d"_s, u"\u00e9"_s, u"f"_s};
        // Texts that are no number tie with each other and so keep their order, "x" before the
        // empty one. 0 and -0 tie too. The keys 9e29 and 1e30 are beyond any 64-bit integer, so
        // they have to be compared as doubles.
        QTest::newRow("number: non-numbers first, then by value")
            << ColumnType::Number
            << QStringList{u"10"_s,   u"x"_s,    u"-5"_s,   u"9"_s,   u"0"_s, u"-20"_s,
                           QString(), u"1e30"_s, u"9e29"_s, u"2.5"_s, u"-0"_s}
            << QStringList{u"x"_s,   QString(), u"-20"_s, u"-5"_s,   u"0"_s,   u"-0"_s,
                           u"2.5"_s, u"9"_s,    u"10"_s,  u"9e29"_s, u"1e30"_s};
        // ISO and US texts mix in one column and compare as moments. The lone time comes right
        // after the text that is no date, since it counts as a moment of 1899.
        QTest::newRow("date: non-dates first, then by moment")
            << ColumnType::Date
            << QStringList{u"2024-01-02"_s,          u"1/1/2024"_s, u"soon"_s,
                           u"12/31/2023 11:00 PM"_s, u"13:45"_s,    u"2023-12-31T22:00:00"_s}
            << QStringList{u"soon"_s,
                           u"13:45"_s,
                           u"2023-12-31T22:00:00"_s,
                           u"12/31/2023 11:00 PM"_s,
                           u"1/1/2024"_s,
                           u"2024-01-02"_s};
        QTest::newRow("the same texts as text")
            << ColumnType::Text
            << QStringList{u"2024-01-02"_s, u"1/1/2024"_s, u"soon"_s, u"13:45"_s}
            << QStringList{u"1/1/2024"_s, u"13:45"_s, u"2024-01-02"_s, u"soon"_s};
    }
    void sortsByType() {
        QFETCH(ColumnType, type);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, ascending);
        const Table table = tableOf(keys, type);
        QCOMPARE(sortedKeys(table, 0, false), ascending);
    }

    // The mirror image holds only because no two keys are equal; ties keep their order in both
    // directions, as the next test shows.
    void descendingReversesDistinctKeys() {
        const Table table = tableOf({u"pear"_s, u"Apple"_s, u"fig"_s, u"banana"_s});
        QStringList ascending = sortedKeys(table, 0, false);
        std::reverse(ascending.begin(), ascending.end());
        QCOMPARE(sortedKeys(table, 0, true), ascending);
    }

    void equalKeysKeepTheirOrderDescending() {
        Table table;
        table.addColumn(u"Key"_s);
        table.addColumn(u"Tag"_s);
        for (const QStringList &fields : {QStringList{u"a"_s, u"1"_s}, QStringList{u"b"_s, u"2"_s},
                                          QStringList{u"A"_s, u"3"_s}, QStringList{u"b"_s, u"4"_s}})
            table.addEntry(fields);
        QCOMPARE(sortedKeys(table, 0, true), (QStringList{u"b"_s, u"b"_s, u"a"_s, u"A"_s}));
        QCOMPARE(sortedKeys(table, 1, false).size(), 4);
        // The texts above can't tell the two "b" rows apart, the row numbers can: 1 before 3, then
        // 0 before 2, as they were entered.
        const EntryOrder order = sortPermutation(table, 0, true);
        QCOMPARE(order, (EntryOrder{1, 3, 0, 2}));
    }

    void missingTextCountsAsEmpty() {
        Table table;
        table.addColumn(u"Name"_s);
        table.addColumn(u"City"_s);
        table.addEntry(QStringList{u"Ann"_s, u"Oslo"_s});
        table.addEntry(QStringList{u"Bob"_s}); // holds no city
        table.addEntry(QStringList{u"Cy"_s, u"Bern"_s});
        QCOMPARE(sortPermutation(table, 1, false), (EntryOrder{1, 2, 0}));
        // The type is changed with the entries already in place. None of the three cities is a
        // number, the missing one included, so all tie and the order stays as entered; as texts
        // the empty one came first.
        table.setColumnType(1, ColumnType::Number);
        QCOMPARE(sortPermutation(table, 1, false), (EntryOrder{0, 1, 2}));
    }

    void tinyTablesOfEveryType_data() {
        QTest::addColumn<ColumnType>("type");
        QTest::newRow("text") << ColumnType::Text;
        QTest::newRow("number") << ColumnType::Number;
        QTest::newRow("date") << ColumnType::Date;
    }
    void tinyTablesOfEveryType() {
        QFETCH(ColumnType, type);
        for (bool descending : {false, true}) {
            QCOMPARE(sortPermutation(tableOf({}, type), 0, descending), EntryOrder{});
            QCOMPARE(sortPermutation(tableOf({u"x"_s}, type), 0, descending), EntryOrder{0});
        }
    }

    // A sort told to stop gives no order, on one thread and on two, whichever way it
    // goes; one not told finishes as a sort without a stop does.
    void stoppedSortGivesNoOrder_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<ColumnType>("type");
        QTest::addColumn<int>("entries");
        // The names must match those textOfKind compares with, since an unknown one falls through
        // to dates. The test of turning around uses the same rows.
        const std::pair<const char16_t *, ColumnType> kinds[] = {
            {u"unique texts", ColumnType::Text},
            {u"few texts", ColumnType::Text},
            {u"shared starts", ColumnType::Text},
            {u"other scripts", ColumnType::Text},
            {u"whole numbers", ColumnType::Number},
            {u"decimals", ColumnType::Number},
            {u"dates", ColumnType::Date}};
        for (const auto &[kind, type] : kinds) {
            for (int entries : {300, 30000})
                QTest::addRow("%s, %d", qPrintable(QString::fromUtf16(kind)), entries)
                    << QString::fromUtf16(kind) << type << entries;
        }
    }
    void stoppedSortGivesNoOrder() {
        QFETCH(QString, kind);
        QFETCH(ColumnType, type);
        QFETCH(int, entries);
        QStringList keys;
        for (int i = 0; i < entries; ++i)
            keys.append(textOfKind(kind, i));
        const Table table = tableOf(keys, type);

        // Raised before the sort begins, so the outcome doesn't depend on timing.
        std::atomic<bool> stop{true};
        // The two entry points report a stop differently: sortPermutation throws, while
        // sortOutcome returns normally with `finished` false and no change.
        QVERIFY_THROWS_EXCEPTION(WorkStopped, sortPermutation(table, 0, false, WorkStop(stop)));
        const SortOutcome stopped = sortOutcome(table, 0, false, WorkStop(stop));
        QVERIFY(!stopped.finished);
        QVERIFY(!stopped.change);

        stop = false;
        QCOMPARE(sortPermutation(table, 0, true, WorkStop(stop)), sortPermutation(table, 0, true));
        const SortOutcome finished = sortOutcome(table, 0, true, WorkStop(stop));
        QVERIFY(finished.finished);
        // An empty change stands for an order that stays as it is, so this also relies on the
        // made-up keys not being in descending order already.
        QVERIFY(finished.change);
    }

    // A table left as a sort made it is turned around by that sort's runs of equal
    // entries, and again: each time the order a sort the other way gives, on one thread
    // and on two, with ties of case, of value and of texts that are no value.
    void turningAroundIsTheOtherSort_data() { stoppedSortGivesNoOrder_data(); }
    void turningAroundIsTheOtherSort() {
        QFETCH(QString, kind);
        QFETCH(ColumnType, type);
        QFETCH(int, entries);
        QStringList keys;
        for (int i = 0; i < entries; ++i) {
            // Every seventh entry repeats the text of the one three before it, so even the kinds
            // with unique texts get ties: entry 13 takes the text of entry 10.
            QString key = textOfKind(kind, i % 7 == 6 ? i - 3 : i);
            if (i % 3 == 0)
                key = key.toUpper();
            // Comes after the change of case, so "n/a" stays in small letters. Entry 11 gets "n/a"
            // and entry 22 an empty text: two different keys in a text column, but one run of ties
            // among numbers or dates.
            if (i % 11 == 0)
                key = i % 2 ? u"n/a"_s : QString();
            keys.append(key);
        }
        for (const bool firstWay : {false, true}) {
            Table table = tableOf(keys, type);
            bool descending = firstWay;
            SortOutcome last = sortOutcome(table, 0, descending);
            QVERIFY(last.finished);
            for (int click = 0; click < 3; ++click) {
                // The table must first be brought into the order the last outcome describes,
                // because its runs of equal entries refer to that order. Without a change the
                // table is in that order already.
                if (last.change)
                    table.swapOrder(last.change->rows);
                descending = !descending;
                EqualRuns same;
                // The yardstick: a full sort the other way, starting from the table's present
                // order. Ties keep that order, so the runs change places while their insides stay:
                // a, A, b becomes b, a, A.
                const EntryOrder sorted = sortPermutation(table, 0, descending, {}, &same);
                SortOutcome turned = reversedOutcome(table, last.same);
                QVERIFY(turned.finished);
                // `newPlace` maps an entry to its place, a permutation maps a place to its entry,
                // so it is inverted before comparing: places 2, 0, 1 become the order 1, 2, 0.
                // Without a change each entry stays where it is.
                EntryOrder got(size_t(table.entryCount()));
                for (qsizetype e = 0; e < table.entryCount(); ++e)
                    got[turned.change ? turned.change->newPlace[size_t(e)] : size_t(e)] = e;
                QCOMPARE(got, sorted);
                QVERIFY(turned.same == same);
                // The next round starts from the runs the turning made, not from those of the full
                // sort, so an error in them would show up in a later round.
                last = std::move(turned);
            }
        }
    }

    // A column that doesn't exist gives the entries as they stand, here "b" before "a", where
    // sorting column 0 would swap them. A table without columns or entries gives an empty order.
    void columnOutsideTheTableKeepsTheOrder() {
        const Table table = tableOf({u"b"_s, u"a"_s});
        QCOMPARE(sortPermutation(table, 3, false), (EntryOrder{0, 1}));
        QCOMPARE(sortPermutation(Table(), 0, false), EntryOrder{});
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// after the class because Q_OBJECT stands in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSorting)
#include "tst_sorting.moc"
