/*
 * Checks both directions of the clipboard: ClipboardForms::build turns chosen table entries into a
 * text form and an HTML form, and PastedRows::fromText turns clipboard bytes back into rows of
 * cells. Most tests are data driven: Qt Test calls the function ending in _data first, then runs
 * its partner once per row, where QFETCH reads the columns by name and type. Expected values are
 * exact bytes, so a changed blank, line end or escape fails. The last test joins the two
 * directions, feeding the built text to the reader.
 */
#include "editing/clipboardforms.h"
#include "table/delimitedtext.h"

#include <QTest>

using namespace Qt::StringLiterals;
using velmora::ClipboardForms;
using velmora::Table;

namespace {

// The rows of the HTML form, between the table's tags.
QByteArray htmlRows(const QByteArray &html) {
    // The line break is part of the searched tag, which is why 8 characters are skipped below:
    // seven for the tag and one for the break. A table without rows then gives an empty result.
    const qsizetype start = html.indexOf("<table>\n");
    const qsizetype end = html.indexOf("</table>");
    // A missing end tag gives -1, which is below any found start, so this one comparison covers it
    // too. The text returned here differs from an empty table, so the two cannot be confused in a
    // comparison.
    if (start < 0 || end < start)
        return "(no table)";
    return html.sliced(start + 8, end - start - 8);
}

} // namespace

class TestClipboardForms : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void forms_data();
    void forms();
    void htmlIsAWholeUtf8Document();
    void pastedRows_data();
    void pastedRows();
    void spreadsheetCellsKeepTheirSeparators_data();
    void spreadsheetCellsKeepTheirSeparators();
    void longTextReadsAsOne_data();
    void longTextReadsAsOne();
    void copiedTextPastesBackAsItWas();
};

void TestClipboardForms::forms_data() {
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("entries");
    // Positions of entries in the table, counted from 0, not the entries themselves.
    QTest::addColumn<QList<qsizetype>>("copied");
    QTest::addColumn<bool>("withTitles");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<QByteArray>("text");
    // Holds just what htmlRows returns; the document around the table is checked in
    // htmlIsAWholeUtf8Document.
    QTest::addColumn<QByteArray>("html");

    const QStringList three = {u"Name"_s, u"Phone"_s, u"City"_s};
    QTest::newRow("two entries in table order")
        << three
        << QList<QStringList>{{u"Ann"_s, u"555"_s, u"Oslo"_s}, {u"Bob"_s, u"7"_s, u"Rome"_s}}
        << QList<qsizetype>{0, 1} << false << QByteArray("\n")
        << QByteArray("Ann\t555\tOslo\nBob\t7\tRome\n")
        << QByteArray("<tr><td>Ann</td><td>555</td><td>Oslo</td></tr>\n"
                      "<tr><td>Bob</td><td>7</td><td>Rome</td></tr>\n");
    // The line end asked for applies to the text form alone: the HTML rows still end in a plain
    // LF. Titles become a first line in the text and th cells in the HTML.
    QTest::newRow("with titles, CR LF")
        << three << QList<QStringList>{{u"Ann"_s, u"555"_s, u"Oslo"_s}} << QList<qsizetype>{0}
        << true << QByteArray("\r\n") << QByteArray("Name\tPhone\tCity\r\nAnn\t555\tOslo\r\n")
        << QByteArray("<tr><th>Name</th><th>Phone</th><th>City</th></tr>\n"
                      "<tr><td>Ann</td><td>555</td><td>Oslo</td></tr>\n");
    // Both forms follow the three columns, not the length of the entry: "ann" gets two TABs after
    // it for its two absent fields, and the fourth field "hidden" appears in neither form.
    QTest::newRow("short entry is padded, long one cut at the last column")
        << three << QList<QStringList>{{u"ann"_s}, {u"Cid"_s, u"1"_s, u"Oslo"_s, u"hidden"_s}}
        << QList<qsizetype>{0, 1} << false << QByteArray("\n")
        << QByteArray("ann\t\t\nCid\t1\tOslo\n")
        << QByteArray("<tr><td>ann</td><td></td><td></td></tr>\n"
                      "<tr><td>Cid</td><td>1</td><td>Oslo</td></tr>\n");
    // With two columns an empty entry is still a line holding one TAB, so it keeps its place among
    // the rows. Blanks at the ends of a field are not trimmed.
    QTest::newRow("empty entry, blanks kept")
        << QStringList{u"A"_s, u"B"_s} << QList<QStringList>{{QString()}, {u"  x "_s, u" "_s}}
        << QList<qsizetype>{0, 1} << false << QByteArray("\n") << QByteArray("\t\n  x \t \n")
        << QByteArray("<tr><td></td><td></td></tr>\n<tr><td>  x </td><td> </td></tr>\n");
    // A field that starts with a quote is wrapped in quotes and its own are doubled, since a
    // reader would otherwise take the first one as the start of a quoted cell. The quote inside 5"
    // tall cannot be mistaken that way and stays as it is. HTML escapes both.
    QTest::newRow("a leading quote is quoted, others stay")
        << QStringList{u"A"_s, u"B"_s} << QList<QStringList>{{u"\"hi\" there"_s, u"5\" tall"_s}}
        << QList<qsizetype>{0} << false << QByteArray("\n")
        << QByteArray("\"\"\"hi\"\" there\"\t5\" tall\n")
        << QByteArray("<tr><td>&quot;hi&quot; there</td><td>5&quot; tall</td></tr>\n");
    // A field that already looks escaped is escaped again: &amp; becomes &amp;amp; so that HTML
    // shows the characters the field really holds.
    QTest::newRow("markup is escaped in HTML only")
        << QStringList{u"<b>"_s} << QList<QStringList>{{u"a<b>&amp;c>"_s}} << QList<qsizetype>{0}
        << true << QByteArray("\n") << QByteArray("<b>\na<b>&amp;c>\n")
        << QByteArray("<tr><th>&lt;b&gt;</th></tr>\n<tr><td>a&lt;b&gt;&amp;amp;c&gt;</td></tr>\n");
    QTest::newRow("text beyond Latin, as UTF-8")
        << QStringList{u"Город"_s} << QList<QStringList>{{u"Zürich 😀"_s}} << QList<qsizetype>{0}
        << false << QByteArray("\n") << u"Zürich 😀\n"_s.toUtf8()
        << u"<tr><td>Zürich 😀</td></tr>\n"_s.toUtf8();
    QTest::newRow("only the entries asked for")
        << QStringList{u"A"_s} << QList<QStringList>{{u"a"_s}, {u"b"_s}, {u"c"_s}}
        << QList<qsizetype>{0, 2} << false << QByteArray("\n") << QByteArray("a\nc\n")
        << QByteArray("<tr><td>a</td></tr>\n<tr><td>c</td></tr>\n");
}

void TestClipboardForms::forms() {
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, entries);
    QFETCH(QList<qsizetype>, copied);
    QFETCH(bool, withTitles);
    QFETCH(QByteArray, lineEnd);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, html);
    Table table;
    for (const QString &title : titles)
        table.addColumn(title);
    for (const QStringList &entry : entries)
        table.addEntry(entry);
    // The data column is a QList because the test rows are written with it; build is given a
    // std::vector of the same positions.
    const ClipboardForms forms = ClipboardForms::build(
        table, std::vector<qsizetype>(copied.begin(), copied.end()), withTitles, lineEnd);
    QCOMPARE(forms.text, text);
    QCOMPARE(htmlRows(forms.html), html);
}

void TestClipboardForms::htmlIsAWholeUtf8Document() {
    Table table;
    table.addColumn(u"A"_s);
    table.addEntry(u"é"_s);
    const ClipboardForms forms = ClipboardForms::build(table, {0}, false, "\n");
    // The charset must be named in the document itself, since the bytes below are UTF-8 and a
    // reader that assumed another encoding would show é as two characters.
    QVERIFY(forms.html.startsWith("<html><head><meta http-equiv=\"content-type\" "
                                  "content=\"text/html; charset=utf-8\"></head><body><table>\n"));
    QVERIFY(forms.html.endsWith("</table></body></html>\n"));
    QVERIFY(forms.html.contains(u"<td>é</td>"_s.toUtf8()));
    // Nothing selected, nothing copied: an empty table, no lines.
    const ClipboardForms none = ClipboardForms::build(table, {}, false, "\n");
    QCOMPARE(none.text, QByteArray());
    // Empty here also proves that the table tags are present, as htmlRows would otherwise return
    // its "(no table)" text.
    QCOMPARE(htmlRows(none.html), QByteArray());
}

// Clipboard texts as spreadsheets put them there, byte for byte, and CSV.
void TestClipboardForms::pastedRows_data() {
    using Rows = QList<QStringList>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Rows>("rows");
    // The largest number of cells in one row, 0 when there are no rows.
    QTest::addColumn<int>("widest");
    // LibreOffice Calc (text/plain;charset=utf-8 on Linux): cells joined by TAB, every row
    // ended by LF; a cell holding a line break, TAB or quote is quoted, quotes doubled.
    QTest::newRow("Calc: quoted line break, TAB and quotes")
        << QByteArray("Ann\t\"two\nlines\"\tx\nBob\t\"a\tb\"\t\"say \"\"hi\"\"\"\n")
        << Rows{{u"Ann"_s, u"two\nlines"_s, u"x"_s}, {u"Bob"_s, u"a\tb"_s, u"say \"hi\""_s}} << 3;
    // A line with a lone TAB is two empty cells, not a blank line to be dropped; losing it would
    // move the rows below it up by one.
    QTest::newRow("Calc: a row of empty cells")
        << QByteArray("a\tb\n\t\nc\td\n")
        << Rows{{u"a"_s, u"b"_s}, {QString(), QString()}, {u"c"_s, u"d"_s}} << 2;
    QTest::newRow("Calc on Windows: CR LF")
        << QByteArray("a\tb\r\nc\td\r\n") << Rows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}} << 2;
    // Gnumeric: cells joined by TAB, rows by LF with none after the last, nothing quoted.
    QTest::newRow("Gnumeric: no line end after the last row")
        << QByteArray("Zürich\t1,5\nOslo\t2,25")
        << Rows{{u"Zürich"_s, u"1,5"_s}, {u"Oslo"_s, u"2,25"_s}} << 2;
    QTest::newRow("a single cell") << QByteArray("hello\n") << Rows{{u"hello"_s}} << 1;
    // Rows keep their own lengths, here 4 and 1, and are not padded; widest is what tells how many
    // columns the whole paste needs.
    QTest::newRow("ragged rows") << QByteArray("a\tb\tc\td\nx\n")
                                 << Rows{{u"a"_s, u"b"_s, u"c"_s, u"d"_s}, {u"x"_s}} << 4;
    QTest::newRow("CSV with quoted separators")
        << QByteArray("name,note\r\n\"Smith, J\",\"say \"\"hi\"\"\"\r\n")
        << Rows{{u"name"_s, u"note"_s}, {u"Smith, J"_s, u"say \"hi\""_s}} << 2;
    // The semicolon has to win over the comma: with the comma as separator the second line would
    // split inside 2,5.
    QTest::newRow("semicolons") << QByteArray("a;b;c\n1;2,5;3\n")
                                << Rows{{u"a"_s, u"b"_s, u"c"_s}, {u"1"_s, u"2,5"_s, u"3"_s}} << 3;
    QTest::newRow("nothing") << QByteArray() << Rows{} << 0;
}

void TestClipboardForms::pastedRows() {
    QFETCH(QByteArray, text);
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, widest);
    const velmora::PastedRows pasted = velmora::PastedRows::fromText(text);
    // Copied into a QList so that it has the type of the expected column, which QCOMPARE needs.
    QCOMPARE(QList<QStringList>(pasted.rows.begin(), pasted.rows.end()), rows);
    QCOMPARE(pasted.widest, widest);
}

// One cell or one column copied from a spreadsheet has no TAB; the table the clipboard
// also holds says it is cells, whose commas and semicolons do not split them.
void TestClipboardForms::spreadsheetCellsKeepTheirSeparators_data() {
    using Rows = QList<QStringList>;
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("cells");
    QTest::addColumn<Rows>("rows");
    QTest::newRow("one cell with a comma")
        << QByteArray("Smith, John\n") << true << Rows{{u"Smith, John"_s}};
    QTest::newRow("one column") << QByteArray("a,b\nc;d\n") << true << Rows{{u"a,b"_s}, {u"c;d"_s}};
    // Same bytes as the first row, only the flag differs: now the comma splits, and the blank
    // after it stays in the second cell.
    QTest::newRow("the same text as CSV")
        << QByteArray("Smith, John\n") << false << Rows{{u"Smith"_s, u" John"_s}};
}

void TestClipboardForms::spreadsheetCellsKeepTheirSeparators() {
    QFETCH(QByteArray, text);
    QFETCH(bool, cells);
    QFETCH(QList<QStringList>, rows);
    const velmora::PastedRows pasted = velmora::PastedRows::fromText(text, cells);
    QCOMPARE(QList<QStringList>(pasted.rows.begin(), pasted.rows.end()), rows);
}

// A long text without quotes is parsed in two halves: the rows are those of one parse,
// also where a blank line or the half falls at a line end of CR LF.
void TestClipboardForms::longTextReadsAsOne_data() {
    // A pattern for one line; the test replaces %1 by the line's number.
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("TAB, LF") << QByteArray("Zürich\t%1\tx, y\n");
    QTest::newRow("TAB, CR LF, blank lines") << QByteArray("a\t%1\r\n\r\n");
    QTest::newRow("CSV") << QByteArray("a;%1;b\n");
}

void TestClipboardForms::longTextReadsAsOne() {
    QFETCH(QByteArray, line);
    QByteArray text;
    // Grows to at least 1,572,864 bytes (1.5 MiB) in whole lines. The numbers make the lines
    // differ, so a row lost, doubled or out of order at the join shows up. The pattern is copied
    // first because replace changes the array it is called on.
    for (int i = 0; text.size() < (3 << 19); ++i)
        text += QByteArray(line).replace("%1", QByteArray::number(i));
    // Ends without a line break, so the final row also tests that the end of the text closes a
    // row.
    text += "last";
    const velmora::PastedRows pasted = velmora::PastedRows::fromText(text);
    const char separator = line.contains('\t') ? '\t' : ';';
    // The reference result: the whole text in one parse, with the separator given instead of being
    // found by fromText.
    const std::vector<QStringList> whole = velmora::parseDelimitedText(text, separator).rows;
    // Sizes go first, so that a difference reports the two counts rather than just a false
    // condition.
    QCOMPARE(pasted.rows.size(), whole.size());
    QVERIFY(pasted.rows == whole);
    QCOMPARE(pasted.rows.back(), QStringList{u"last"_s});
}

// What Copy puts on the clipboard reads back as the same fields, quotes and all.
void TestClipboardForms::copiedTextPastesBackAsItWas() {
    Table table;
    table.addColumn(u"A"_s);
    table.addColumn(u"B"_s);
    // Fields chosen to break a careless round trip: a quote at the start, the other separators, a
    // lone quote, an empty last field that must return as a cell, and a quote further in.
    const QList<QStringList> entries = {{u"\"quoted\" start"_s, u"a, b; c|d"_s},
                                        {u"\""_s, QString()},
                                        {u"Zürich"_s, u"5\" tall"_s}};
    for (const QStringList &entry : entries)
        table.addEntry(entry);
    for (QByteArrayView lineEnd : {QByteArrayView("\n"), QByteArrayView("\r\n")}) {
        // Copied without titles, as a title line would come back as one more row.
        const ClipboardForms forms = ClipboardForms::build(table, {0, 1, 2}, false, lineEnd);
        const velmora::PastedRows pasted = velmora::PastedRows::fromText(forms.text);
        QCOMPARE(QList<QStringList>(pasted.rows.begin(), pasted.rows.end()), entries);
    }
}

// The guiless main creates a QCoreApplication, which is enough here since no widget or window is
// used. The moc file is included because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestClipboardForms)
#include "tst_clipboardforms.moc"
