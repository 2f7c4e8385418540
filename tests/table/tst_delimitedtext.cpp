/*
 * Checks the two functions under the delimited reader directly on bytes, without a Table:
 * parseDelimitedText, which splits text by a given separator, and detectSeparator, which picks one
 * from the text. A parse yields the rows together with the kind, line and message of a fault, and
 * these are checked even where the rows could still be read. The clipboard test uses both
 * functions on the same text.
 */
#include "table/delimitedtext.h"

#include <QTest>

using namespace Qt::StringLiterals;
using velmora::DelimitedProblem;

using Rows = QList<QStringList>;
// Makes the enum known to Qt's meta-type system, which test columns and QFETCH rely on.
Q_DECLARE_METATYPE(DelimitedProblem)

namespace {

// Copies the parser's rows into the list type the tests fetch, so that QCOMPARE gets the same type
// on both sides.
Rows rowsOf(const velmora::DelimitedRows &parsed) {
    return Rows(parsed.rows.begin(), parsed.rows.end());
}

} // namespace

class TestDelimitedText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parses_data();
    void parses();
    void spreadsheetClipboards_data();
    void spreadsheetClipboards();
    void detectsSeparator_data();
    void detectsSeparator();
};

void TestDelimitedText::parses_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<char>("separator");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<DelimitedProblem>("problem");
    QTest::addColumn<qsizetype>("problemLine");
    const auto none = DelimitedProblem::None;

    // The final LF ends the last record and does not start an empty one.
    QTest::newRow("plain, LF") << "a,b\nc,d\n"_ba << ',' << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}
                               << none << qsizetype(0);
    // CR LF is one line end; taken as two, it would put an empty record after each line.
    QTest::newRow("CR LF") << "a,b\r\nc,d\r\n"_ba << ',' << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}
                           << none << qsizetype(0);
    QTest::newRow("CR") << "a,b\rc,d\r"_ba << ',' << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}}
                        << none << qsizetype(0);
    // Three kinds of line end in one text each end a record, and "d" counts although nothing ends
    // it.
    QTest::newRow("mixed ends, last line without one")
        << "a\r\nb\rc\nd"_ba << ',' << Rows{{u"a"_s}, {u"b"_s}, {u"c"_s}, {u"d"_s}} << none
        << qsizetype(0);
    QTest::newRow("quoted separator")
        << "\"a,b\",c\n"_ba << ',' << Rows{{u"a,b"_s, u"c"_s}} << none << qsizetype(0);
    // The second field is four quotes in a row: the outer two enclose it and the inner two stand
    // for one.
    QTest::newRow("doubled quotes") << "\"say \"\"hi\"\"\",\"\"\"\"\n"_ba << ','
                                    << Rows{{u"say \"hi\""_s, u"\""_s}} << none << qsizetype(0);
    // Here the breaks stay in the fields untouched; turning them into blanks happens when a Table
    // is read.
    QTest::newRow("quoted line breaks kept as they are")
        << "\"one\r\ntwo\",\"x\ry\"\nnext\n"_ba << ','
        << Rows{{u"one\r\ntwo"_s, u"x\ry"_s}, {u"next"_s}} << none << qsizetype(0);
    // Two separators make three fields, so a separator at the end of a line adds an empty one. A
    // quoted empty field reads the same as a bare one.
    QTest::newRow("empty fields and trailing separator")
        << ",,\n\"\",x,\n"_ba << ',' << Rows{{u""_s, u""_s, u""_s}, {u""_s, u"x"_s, u""_s}} << none
        << qsizetype(0);
    QTest::newRow("blank line is a record of one empty field")
        << "a\n\nb\n"_ba << ',' << Rows{{u"a"_s}, {u""_s}, {u"b"_s}} << none << qsizetype(0);
    // No bytes give no record at all, unlike a blank line, which gives one.
    QTest::newRow("empty text") << QByteArray() << ',' << Rows{} << none << qsizetype(0);
    QTest::newRow("byte order mark dropped")
        << "\xEF\xBB\xBF\xC3\xA9t\xC3\xA9;x\n"_ba << ';' << Rows{{u"\u00E9t\u00E9"_s, u"x"_s}}
        << none << qsizetype(0);
    QTest::newRow("TAB separated keeps commas")
        << "a,1\tb\n"_ba << '\t' << Rows{{u"a,1"_s, u"b"_s}} << none << qsizetype(0);
    // Splitting follows the separator passed in and nothing else, so a TAB is ordinary text here.
    QTest::newRow("TAB inside a field of another separator")
        << "a\tb|c\n"_ba << '|' << Rows{{u"a\tb"_s, u"c"_s}} << none << qsizetype(0);
    // The length 3 is needed because fromUtf16 would otherwise stop at the NUL and the expected
    // text would be just "a".
    QTest::newRow("NUL bytes are text")
        << "a\0b,c\n"_ba << ',' << Rows{{QString::fromUtf16(u"a\0b", 3), u"c"_s}} << none
        << qsizetype(0);
    // Faults are read on as written, with the line where they stand.
    QTest::newRow("unclosed quote: the rest read as written")
        << "a,b\n\"c,d\ne,f\n"_ba << ','
        << Rows{{u"a"_s, u"b"_s}, {u"\"c"_s, u"d"_s}, {u"e"_s, u"f"_s}}
        << DelimitedProblem::UnclosedQuote << qsizetype(2);
    QTest::newRow("unclosed quote after quoted line breaks")
        << "\"x\ny\",1\n2,\"open\n3\n"_ba << ','
        << Rows{{u"x\ny"_s, u"1"_s}, {u"2"_s, u"\"open"_s}, {u"3"_s}}
        << DelimitedProblem::UnclosedQuote << qsizetype(3);
    QTest::newRow("stray quote inside an unquoted field")
        << "a,b\nc,d\"e\n"_ba << ',' << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d\"e"_s}}
        << DelimitedProblem::StrayQuote << qsizetype(2);
    // The enclosing quotes are dropped and the text after them is joined on: "ab" and cd become
    // abcd.
    QTest::newRow("text after a closing quote")
        << "\"ab\"cd,e\n"_ba << ',' << Rows{{u"abcd"_s, u"e"_s}} << DelimitedProblem::StrayQuote
        << qsizetype(1);
    QTest::newRow("an unclosed quote outranks an earlier stray one")
        << "a\"b\n\"c\n"_ba << ',' << Rows{{u"a\"b"_s}, {u"\"c"_s}}
        << DelimitedProblem::UnclosedQuote << qsizetype(2);
}

void TestDelimitedText::parses() {
    QFETCH(QByteArray, text);
    QFETCH(char, separator);
    QFETCH(Rows, rows);
    QFETCH(DelimitedProblem, problem);
    QFETCH(qsizetype, problemLine);
    const velmora::DelimitedRows parsed = velmora::parseDelimitedText(text, separator);
    QCOMPARE(rowsOf(parsed), rows);
    QCOMPARE(parsed.kind, problem);
    QCOMPARE(parsed.problemLine, problemLine);
    // The message is filled exactly when there is a fault, so a caller may test either one.
    QCOMPARE(parsed.problem.isEmpty(), problem == DelimitedProblem::None);
}

// A 2x3 block: a title row, then a row whose middle cell holds a line break and whose
// last cell holds quotes.
void TestDelimitedText::spreadsheetClipboards_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<DelimitedProblem>("problem");
    const QStringList titles{u"Name"_s, u"Note"_s, u"Said"_s};
    // LibreOffice Calc's text/plain as its text export (ScImportExport::Doc2Text) writes
    // a block: TAB between cells, a text cell that holds a line break, TAB or quote in
    // quotes with its quotes doubled, every row ended by LF (on Linux). Written from
    // that code, not captured from a running Calc; older versions quoted only cells
    // holding the separator, which reads like the Gnumeric case.
    QTest::newRow("LibreOffice Calc")
        << "Name\tNote\tSaid\nAnn\t\"line one\nline two\"\t\"say \"\"hi\"\"\"\n"_ba
        << Rows{titles, {u"Ann"_s, u"line one\nline two"_s, u"say \"hi\""_s}}
        << DelimitedProblem::None;
    // Gnumeric's text/plain, as its cellregion_to_string (src/clipboard.c) builds it:
    // the cells as shown, joined by TAB, rows joined by LF without a last one, and
    // nothing quoted. A line break in a cell
    // cannot be told from a row's end; the quotes are kept as written.
    QTest::newRow("Gnumeric") << "Name\tNote\tSaid\nAnn\tline one\nline two\tsay \"hi\""_ba
                              << Rows{titles,
                                      {u"Ann"_s, u"line one"_s},
                                      {u"line two"_s, u"say \"hi\""_s}}
                              << DelimitedProblem::StrayQuote;
}

void TestDelimitedText::spreadsheetClipboards() {
    QFETCH(QByteArray, text);
    QFETCH(Rows, rows);
    QFETCH(DelimitedProblem, problem);
    // Gnumeric's unquoted break leaves lines with 2, 1 and 1 TABs, and TAB must still be found
    // despite the uneven counts.
    QCOMPARE(int(velmora::detectSeparator(text)), int(u8'\t'));
    const velmora::DelimitedRows parsed = velmora::parseDelimitedText(text, '\t');
    QCOMPARE(rowsOf(parsed), rows);
    QCOMPARE(parsed.kind, problem);
}

void TestDelimitedText::detectsSeparator_data() {
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<char>("separator");
    QTest::newRow("comma") << "a,b,c\n1,2,3\n"_ba << ',';
    // The semicolon stands once on all three lines. The comma stands once on both price lines but
    // not in the titles, so it loses.
    QTest::newRow("semicolon with decimal commas") << "name;price\nx;1,5\ny;2,25\n"_ba << ';';
    QTest::newRow("TAB with commas in text") << "a\tb\nx, y\tz\n"_ba << '\t';
    QTest::newRow("pipe") << "a|b|c\r\n1|2|3\r\n"_ba << '|';
    // The semicolon counts 1, 1, 1 and the comma 2, 0, 1: being even decides, not having more on
    // the first line.
    QTest::newRow("the same count on every line wins over more")
        << "a;b,c,d\ne;f\ng;h,i\n"_ba << ';';
    // Outside the quotes each record has one comma and no semicolon. The line break inside the
    // quotes must not split the second record, or its semicolons would be counted.
    QTest::newRow("separators inside quotes do not count")
        << "\"a;b;c\",d\n\"e;f\nh;i\",j\n"_ba << ',';
    // Both stand once on the line. This row and the next two fix the order of preference in a tie.
    QTest::newRow("tie goes to TAB") << "a\tb,c\n"_ba << '\t';
    QTest::newRow("tie of semicolon and comma goes to semicolon") << "a;b,c\n"_ba << ';';
    QTest::newRow("tie of comma and pipe goes to comma") << "a,b|c\n"_ba << ',';
    QTest::newRow("none found: comma") << "one column\nonly\n"_ba << ',';
    // The text may be just the start of a file, so a last line without an end may be incomplete.
    // Counting its five commas would leave the semicolon at 1, 1, 0.
    QTest::newRow("a cut last line is not counted") << "a;b\nc;d\ne,f,g,h,i,"_ba << ';';
    // With no finished line to judge by, the unfinished one has to count, or the answer would fall
    // back to the comma.
    QTest::newRow("a single line without an end counts") << "a|b"_ba << '|';
    // The letter a is written as \x61 because a hex escape takes in every hex digit after it, and
    // \xBFa would be read as one number.
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF\x61;b\n"_ba << ';';
}

void TestDelimitedText::detectsSeparator() {
    QFETCH(QByteArray, head);
    QFETCH(char, separator);
    QCOMPARE(int(velmora::detectSeparator(head)), int(separator));
}

// The tests need no window system, so they run under a QCoreApplication. The moc file is included
// after it because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestDelimitedText)
#include "tst_delimitedtext.moc"
