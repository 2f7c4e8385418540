/*
 * Checks which entries of a table match a query and what a replacement makes of a field. File
 * bytes are parsed into a Table, a FieldMatcher is built from a FindQuery, and findMatchingEntries
 * returns the positions of the matching entries in table order. The answers are held against
 * hand-written rows, against QRegularExpression on the decoded text, and against a plain loop over
 * QString fields, so that matching on raw bytes keeps to the rules of the text.
 */
#include "search/tablesearch.h"
#include "table/tablefile.h"

#include <QRandomGenerator>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

// QTest::addColumn accepts FindQuery because of this declaration, which has to stand outside any
// namespace and before the first use.
Q_DECLARE_METATYPE(velmora::FindQuery)

namespace {

Table parsed(const QByteArray &bytes) {
    Table t;
    tablefile::parse(bytes, t);
    return t;
}

// The positions of the matching entries.
QList<qsizetype> found(const Table &table, const FindQuery &query) {
    const std::vector<qsizetype> rows = findMatchingEntries(table, FieldMatcher(query));
    return QList<qsizetype>(rows.begin(), rows.end());
}

// A column of -1 searches the shown columns; 0 or more limits the query to that one.
FindQuery plain(const QString &text, bool matchCase = false, bool whole = false, int column = -1) {
    return FindQuery{text, column, matchCase, whole, false};
}

FindQuery expression(const QString &text, bool matchCase = false, bool whole = false) {
    return FindQuery{text, -1, matchCase, whole, true};
}

// The same question answered the slow way, one QString field at a time.
bool referenceMatch(const Table &table, qsizetype row, const FindQuery &q) {
    // contains() is true for an empty text, so without this an empty query would match entries
    // here that the search leaves out.
    if (q.text.isEmpty())
        return false;
    const Qt::CaseSensitivity cs = q.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (int c = 0; c < table.columnCount(); ++c) {
        if (q.column >= 0 && c != q.column)
            continue;
        const QString field = table.text(row, c);
        if (q.wholeField ? field.compare(q.text, cs) == 0 : field.contains(q.text, cs))
            return true;
    }
    return false;
}

// A Windows-1252 table and the same table in UTF-8: the reader keeps both as UTF-8,
// so every rule must hold for both.
const QByteArray windows1252 = "City\tNote\tCode\t\r\n"
                               "\xc9"
                               "cole\tpetite \xe9"
                               "cole\tA1\t\r\n"
                               "Paris\tCAF\xc9 au lait\ta1\t\r\n"
                               "Stra\xdf"
                               "e\tcaf\xe9\tB2\t\r\n"
                               "London\t\tabc\textra match\r\n"_ba;
// The literals are cut where a hex digit follows an escape: the escape takes in as many hex digits
// as it finds, so the c of cole would become part of the byte value.
const QByteArray utf8 = "City\tNote\tCode\t\r\n"
                        "\xc3\x89"
                        "cole\tpetite \xc3\xa9"
                        "cole\tA1\t\r\n"
                        "Paris\tCAF\xc3\x89 au lait\ta1\t\r\n"
                        "Stra\xc3\x9f"
                        "e\tcaf\xc3\xa9\tB2\t\r\n"
                        "London\t\tabc\textra match\r\n"_ba;

} // namespace

class TestTableSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchingRules_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<FindQuery>("query");
        QTest::addColumn<QList<qsizetype>>("rows");
        for (const auto &[name, file] : {std::pair{"Windows-1252", windows1252}, {"UTF-8", utf8}}) {
            // Puts the file into the first column of the row; the caller streams the query and the
            // expected positions after it, in the order of the addColumn calls.
            auto row = [&](const char *what) -> QTestData & {
                return QTest::newRow(qPrintable(
                           u"%1, %2"_s.arg(QLatin1StringView(name), QString::fromUtf8(what))))
                       << file;
            };
            // Ignoring case does not mean ignoring accents: a plain e does not find an accented
            // one.
            row("plain, any case") << plain(u"ecole"_s) << QList<qsizetype>{};
            row("accent, other case") << plain(u"\u00c9COLE"_s) << QList<qsizetype>{0};
            row("accent, case counts") << plain(u"\u00e9cole"_s, true) << QList<qsizetype>{0};
            row("caf\u00e9 in two cases") << plain(u"caf\u00e9"_s) << QList<qsizetype>{1, 2};
            row("ASCII, any case") << plain(u"a1"_s) << QList<qsizetype>{0, 1};
            row("ASCII, case counts") << plain(u"a1"_s, true) << QList<qsizetype>{1};
            // Entry 1 has the word too, but with more text after it, so entry 2 is the one that is
            // equal as a whole.
            row("whole field") << plain(u"caf\u00c9"_s, false, true) << QList<qsizetype>{2};
            row("whole field, not a part") << plain(u"caf"_s, false, true) << QList<qsizetype>{};
            row("one column") << plain(u"a1"_s, false, false, 2) << QList<qsizetype>{0, 1};
            row("one column, elsewhere")
                << plain(u"paris"_s, false, false, 1) << QList<qsizetype>{};
            // Folding goes letter by letter: STRASSE has seven letters and the field has six.
            row("sharp s is no ss") << plain(u"STRASSE"_s) << QList<qsizetype>{};
            row("sharp s itself") << plain(u"STRA\u00dfE"_s) << QList<qsizetype>{2};
            row("past the last column") << plain(u"extra"_s) << QList<qsizetype>{};
            row("across two fields") << plain(u"London\tabc"_s) << QList<qsizetype>{};
            row("empty text") << plain(QString()) << QList<qsizetype>{};
            row("expression") << expression(u"^[ab]\\d$"_s) << QList<qsizetype>{0, 1, 2};
            row("expression, case counts")
                << expression(u"^[ab]\\d$"_s, true) << QList<qsizetype>{1};
            // The whole-field rule has to keep the alternation together. Anchors set around the
            // bare pattern would mean caf. at the start or ab at the end, and entry 1, which goes
            // on after the word, would get in.
            row("expression, whole field")
                << expression(u"caf.|ab"_s, false, true) << QList<qsizetype>{2};
            row("expression, accents") << expression(u"\u00e9cole$"_s) << QList<qsizetype>{0};
            row("expression stays in a field") << expression(u"London.abc"_s) << QList<qsizetype>{};
        }
        // Kelvin sign and long s fold to plain letters.
        const QByteArray folding = "T\t\r\n"
                                   "\xe2\x84\xaa"
                                   "elvin\t\r\n"
                                   "kelvin\t\r\n"
                                   "mi\xc5\xbf"
                                   "t\t\r\n"_ba;
        // The Kelvin sign takes three bytes and k takes one, so a match can differ in byte length
        // from the text asked for.
        QTest::newRow("Kelvin sign") << folding << plain(u"KELVIN"_s) << QList<qsizetype>{0, 1};
        QTest::newRow("long s") << folding << plain(u"mist"_s) << QList<qsizetype>{2};
        // An empty header line gives no columns, and an entry without a shown column cannot match.
        QTest::newRow("no columns") << "\r\nabc\t\r\n"_ba << plain(u"abc"_s) << QList<qsizetype>{};
    }
    void matchingRules() {
        QFETCH(QByteArray, file);
        QFETCH(FindQuery, query);
        QFETCH(QList<qsizetype>, rows);
        const Table table = parsed(file);
        QCOMPARE(found(table, query), rows);
        // Line by line and column by column, the answers agree.
        const FieldMatcher matcher(query);
        for (qsizetype r = 0; r < table.entryCount(); ++r) {
            const int column = matcher.matchingColumn(table.rawLine(r), table.columnCount());
            QCOMPARE(column >= 0, rows.contains(r));
            if (column >= 0)
                QVERIFY(matcher.matchesField(table.rawField(r, column)));
        }
    }

    // An expression is matched on the field's bytes; the answer must be the one
    // QRegularExpression gives on its text, Unicode rules and case included.
    void expressionAgreesWithQt_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QByteArray>("field");
        // The expected answers are not listed but computed in the test. In the last two cases the
        // byte 0xff decodes to one replacement character, which ^.$ matches, and the run of 3000
        // letters ends in an exclamation mark, so the anchor cannot hold and the answer is no
        // match even if the engine gives up early.
        const QList<std::tuple<const char *, QString, QByteArray>> cases = {
            {"caseless beyond ASCII", u"\u00c9COLE"_s,
             "petite \xc3\xa9"
             "cole"_ba},
            {"word letters beyond ASCII", u"^\\w+$"_s,
             "Stra\xc3\x9f"
             "e"_ba},
            {"one character, two bytes", u"^.$"_s, "\xc3\xa9"_ba},
            {"one character, four bytes", u"^.$"_s, "\xf0\x9f\x98\x80"_ba},
            {"one character, not two", u"^..$"_s, "\xc3\xa9"_ba},
            {"Greek caseless", u"\u03a3\u039f\u03a6"_s, "\xcf\x83\xce\xbf\xcf\x86"_ba},
            {"Unicode property", u"\\p{Cyrillic}"_s, "abc \xd0\x96"_ba},
            {"word boundary after accent", u"\u00e9\\b"_s,
             "caf\xc3\xa9"
             " noir"_ba},
            {"look-behind", u"(?<=caf)\u00e9"_s, "CAF\xc3\x89"_ba},
            {"empty field", u"^$"_s, QByteArray()},
            {"not UTF-8", u"^.$"_s, "\xff"_ba},
            {"runaway backtracking", u"(a+)+$"_s, QByteArray(3000, 'a') + "!"},
        };
        for (const auto &[name, pattern, field] : cases) {
            for (bool matchCase : {false, true}) {
                QTest::newRow(qPrintable(u"%1, %2"_s.arg(QString::fromUtf8(name),
                                                         matchCase ? u"case"_s : u"any case"_s)))
                    << pattern << matchCase << field;
            }
        }
    }
    void expressionAgreesWithQt() {
        QFETCH(QString, pattern);
        QFETCH(bool, matchCase);
        QFETCH(QByteArray, field);
        // Without this option \w and \b know ASCII letters alone, and the word with the sharp s
        // would be expected not to match.
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!matchCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        const QRegularExpression qt(pattern, options);
        // An invalid pattern matches nothing, so a slip in a row's pattern could make both sides
        // agree on false.
        QVERIFY(qt.isValid());
        const bool expected = qt.match(QString::fromUtf8(field)).hasMatch();
        const FieldMatcher matcher(FindQuery{pattern, -1, matchCase, false, true});
        QCOMPARE(matcher.matchesField(field), expected);
    }

    void invalidExpression() {
        const FieldMatcher matcher(expression(u"(unclosed"_s));
        QVERIFY(!matcher.isValid());
        QVERIFY(!matcher.errorText().isEmpty());
        // Searching with an invalid pattern is allowed and gives an empty list, so isValid() is
        // what tells it from a search without matches.
        QCOMPARE(found(parsed(utf8), expression(u"(unclosed"_s)), QList<qsizetype>{});
    }

    // Two threads over a large table give what a field-by-field search gives.
    void largeTableAgreesWithTheSlowWay_data() {
        QTest::addColumn<FindQuery>("query");
        QTest::newRow("plain") << plain(u"ab"_s);
        QTest::newRow("plain, case counts") << plain(u"Ab"_s, true);
        QTest::newRow("accented") << plain(u"\u00c9a"_s);
        QTest::newRow("whole field") << plain(u"ba"_s, false, true);
        QTest::newRow("one column") << plain(u"\u00e9"_s, false, false, 1);
    }
    void largeTableAgreesWithTheSlowWay() {
        QFETCH(FindQuery, query);
        Table table;
        for (const QString &title : {u"A"_s, u"B"_s, u"C"_s})
            table.addColumn(title);
        // A fixed seed gives the same table in each run, so a failure can be repeated.
        QRandomGenerator random(7);
        const QString letters = u"abAB\u00e9\u00c9 "_s;
        auto text = [&] {
            QString out;
            const int n = int(random.bounded(4));
            for (int i = 0; i < n; ++i)
                out += letters[random.bounded(letters.size())];
            return out;
        };
        // If the search ran past the third column, the last field would make the plain ab query
        // match all 50000 entries.
        for (int r = 0; r < 50000; ++r)
            table.addEntry({text(), text(), text(), u"ab"_s}); // the fourth is never shown
        QList<qsizetype> expected;
        for (qsizetype r = 0; r < table.entryCount(); ++r) {
            if (referenceMatch(table, r, query))
                expected.append(r);
        }
        // Two empty lists would be equal, so the query has to match something for the comparison
        // to mean anything.
        QVERIFY(!expected.isEmpty());
        // The order counts in this comparison, so results from separate threads must be joined by
        // ascending position.
        QCOMPARE(found(table, query), expected);
    }

    void cancelledSearchFindsNothing() {
        Table table;
        table.addColumn(u"A"_s);
        for (int r = 0; r < 50000; ++r)
            table.addEntry(u"match"_s);
        SearchControl control;
        control.cancelled = true;
        // The flag is set before the start, and the result must be empty, not a partial list.
        QVERIFY(findMatchingEntries(table, FieldMatcher(plain(u"match"_s)), &control).empty());
        // A second control, left alone, shows that the empty result came from the flag. Its done
        // count must have reached the number of entries when the call returns.
        SearchControl running;
        QCOMPARE(
            qsizetype(findMatchingEntries(table, FieldMatcher(plain(u"match"_s)), &running).size()),
            qsizetype(50000));
        QCOMPARE(running.done.load(), qsizetype(50000));
    }

    void replacing_data() {
        QTest::addColumn<FindQuery>("query");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("count");
        QTest::newRow("every place, any case")
            << plain(u"ab"_s) << u"Ab-ab-x"_s << u"z"_s << u"z-z-x"_s << 2;
        QTest::newRow("case counts")
            << plain(u"ab"_s, true) << u"Ab-ab"_s << u"z"_s << u"Ab-z"_s << 1;
        QTest::newRow("whole field")
            << plain(u"ab"_s, false, true) << u"AB"_s << u"new"_s << u"new"_s << 1;
        QTest::newRow("whole field, a part")
            << plain(u"ab"_s, false, true) << u"abc"_s << u"new"_s << u"abc"_s << 0;
        // The first group is ann and the second is home, so the replacement swaps them around a
        // colon.
        QTest::newRow("captures") << expression(u"(\\w+)@(\\w+)"_s) << u"ann@home"_s << u"\\2:\\1"_s
                                  << u"home:ann"_s << 1;
        QTest::newRow("nothing there") << plain(u"q"_s) << u"abc"_s << u"z"_s << u"abc"_s << 0;
    }
    void replacing() {
        QFETCH(FindQuery, query);
        QFETCH(QString, field);
        QFETCH(QString, replacement);
        QFETCH(QString, result);
        QFETCH(int, count);
        // Starts at a value no count can have, so the rows that expect 0 also prove that the count
        // was written.
        int replaced = -1;
        QCOMPARE(FieldMatcher(query).replaced(field, replacement, &replaced), result);
        QCOMPARE(replaced, count);
    }
};

QTEST_GUILESS_MAIN(TestTableSearch)
#include "tst_tablesearch.moc"
