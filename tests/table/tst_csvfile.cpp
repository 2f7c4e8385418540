/*
 * Checks velmora's delimited-text file format in both directions: bytes to Table through
 * csvfile::parse, and Table to bytes through csvfile::toBytes. A test's expected content is a Rows
 * value whose first element holds the titles; fill() builds a table from such a value and
 * contentOf() turns a table back into one. Qt Test calls a slot ending in _data first, then runs
 * its partner once per row added there. The last test goes through real files instead, using
 * saveTableFile and readTableFile.
 */
#include "table/csvfile.h"
#include "table/table.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::DelimitedProblem;
using velmora::FileResult;
using velmora::LineEnding;
using velmora::Table;
using velmora::TextEncoding;

using Rows = QList<QStringList>;

namespace {

// The titles first, then every entry's texts in as many fields as there are columns.
Rows contentOf(const Table &table) {
    Rows rows;
    QStringList titles;
    for (int c = 0; c < table.columnCount(); ++c)
        titles.append(table.columnTitle(c));
    // Appended even when there are no columns, so the result has at least one element and the
    // entries start at index 1, as fill() expects.
    rows.append(titles);
    for (qsizetype row = 0; row < table.entryCount(); ++row) {
        QStringList fields;
        // Runs to the table's column count, not the entry's own length, so an entry shorter than
        // the titles comes out padded with empty texts.
        for (int c = 0; c < table.columnCount(); ++c)
            fields.append(table.text(row, c));
        rows.append(fields);
    }
    return rows;
}

void fill(Table &table, const Rows &rows) {
    // QList::value() gives an empty list when there is no row 0, so empty content adds no columns
    // instead of reading out of range.
    for (const QString &title : rows.value(0))
        table.addColumn(title);
    // Rows shorter than the titles are passed on as they are, so that the padding is left to the
    // code under test.
    for (qsizetype r = 1; r < rows.size(); ++r)
        table.addEntry(rows[r]);
}

FileResult parsed(const QByteArray &bytes, Table &table) {
    return velmora::csvfile::parse(bytes, table);
}

} // namespace

class TestCsvFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void writes_data();
    void writes();
    void readsBackByteForByte_data();
    void readsBackByteForByte();
    void savesAndReadsFiles();
};

void TestCsvFile::reads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Rows>("content");
    QTest::addColumn<char>("separator");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<LineEnding>("ending");
    // The fault travels as an int: rows cast the enum value here, and reads() casts the parsed one
    // before comparing. The line number beside it counts from 1 with the title line included, and
    // is 0 when there is no fault.
    QTest::addColumn<int>("problem");
    QTest::addColumn<qsizetype>("problemLine");
    QTest::addColumn<bool>("blanked");
    const int none = int(DelimitedProblem::None);

    // Pure ASCII bytes are the same in both encodings; the reader is expected to report them as
    // Windows-1252.
    QTest::newRow("comma, CR LF, ASCII")
        << "Name,City\r\nAnn,Oslo\r\nBo,\"Rome, Italy\"\r\n"_ba
        << Rows{{u"Name"_s, u"City"_s}, {u"Ann"_s, u"Oslo"_s}, {u"Bo"_s, u"Rome, Italy"_s}} << ','
        << TextEncoding::Windows1252 << LineEnding::CrLf << none << qsizetype(0) << false;
    // The semicolon stands once on both lines and the comma on the second alone, so 1,5 stays one
    // field. C3 A9 is valid UTF-8 for é, which settles the encoding.
    QTest::newRow("semicolon, LF, UTF-8")
        << "Nom;Prix\nCaf\xC3\xA9;1,5\n"_ba
        << Rows{{u"Nom"_s, u"Prix"_s}, {u"Caf\u00E9"_s, u"1,5"_s}} << ';' << TextEncoding::Utf8
        << LineEnding::Lf << none << qsizetype(0) << false;
    // The three mark bytes set the encoding and must not end up in the first title, which is plain
    // "k".
    QTest::newRow("TAB, CR, UTF-8 with mark")
        << "\xEF\xBB\xBFk\tv\rx\ty\r"_ba << Rows{{u"k"_s, u"v"_s}, {u"x"_s, u"y"_s}} << '\t'
        << TextEncoding::Utf8WithBom << LineEnding::Cr << none << qsizetype(0) << false;
    // E9 followed by '|' is not valid UTF-8, so the bytes are taken as Windows-1252, where 80 is
    // the euro sign. The last line counts as an entry though nothing ends it.
    QTest::newRow("pipe, Windows-1252, no last line end")
        << "a|b\n\xE9|\x80"_ba << Rows{{u"a"_s, u"b"_s}, {u"\u00E9"_s, u"\u20AC"_s}} << '|'
        << TextEncoding::Windows1252 << LineEnding::Lf << none << qsizetype(0) << false;
    QTest::newRow("titles only") << "a,b\n"_ba << Rows{{u"a"_s, u"b"_s}} << ','
                                 << TextEncoding::Windows1252 << LineEnding::Lf << none
                                 << qsizetype(0) << false;
    // The first entry has four fields against two titles, so columns 3 and 4 are added and named
    // after their positions; that the cells hold the same digits is chance. The entry "5" then
    // reads empty in the other three columns.
    QTest::newRow("wider rows add columns titled by position, short rows read empty")
        << "a,b\n1,2,3,4\n5\n"_ba
        << Rows{{u"a"_s, u"b"_s, u"3"_s, u"4"_s},
                {u"1"_s, u"2"_s, u"3"_s, u"4"_s},
                {u"5"_s, u""_s, u""_s, u""_s}}
        << ',' << TextEncoding::Windows1252 << LineEnding::Lf << none << qsizetype(0) << false;
    QTest::newRow("a blank line is an empty entry")
        << "a,b\n\n1,2\n"_ba << Rows{{u"a"_s, u"b"_s}, {u""_s, u""_s}, {u"1"_s, u"2"_s}} << ','
        << TextEncoding::Windows1252 << LineEnding::Lf << none << qsizetype(0) << false;
    // Each character is replaced by itself: the CR LF inside the quotes becomes two blanks, not
    // one. The change is reported through blanked, not as a problem, and the file's line ending
    // still reads as LF.
    QTest::newRow("TAB and line breaks in fields become blanks")
        << "a,b\n\"x\ty\",\"one\r\ntwo\"\n3,4\n"_ba
        << Rows{{u"a"_s, u"b"_s}, {u"x y"_s, u"one  two"_s}, {u"3"_s, u"4"_s}} << ','
        << TextEncoding::Windows1252 << LineEnding::Lf << none << qsizetype(0) << true;
    // The quoted break does not end the title record, and titles are blanked and reported just as
    // entries are.
    QTest::newRow("a line break in a title")
        << "\"a\nb\",c\n1,2\n"_ba << Rows{{u"a b"_s, u"c"_s}, {u"1"_s, u"2"_s}} << ','
        << TextEncoding::Windows1252 << LineEnding::Lf << none << qsizetype(0) << true;
    // Faults: the file is read as written and the line is named.
    QTest::newRow("unclosed quote keeps the lines after it")
        << "a,b\n1,\"2\n3,4\n5,6\n"_ba
        << Rows{{u"a"_s, u"b"_s}, {u"1"_s, u"\"2"_s}, {u"3"_s, u"4"_s}, {u"5"_s, u"6"_s}} << ','
        << TextEncoding::Windows1252 << LineEnding::Lf << int(DelimitedProblem::UnclosedQuote)
        << qsizetype(2) << false;
    // A quote in the middle of an unquoted field is kept as text, so 2"3 survives whole.
    QTest::newRow("stray quote") << "a;b\n1;2\"3\n"_ba
                                 << Rows{{u"a"_s, u"b"_s}, {u"1"_s, u"2\"3"_s}} << ';'
                                 << TextEncoding::Windows1252 << LineEnding::Lf
                                 << int(DelimitedProblem::StrayQuote) << qsizetype(2) << false;
    QTest::newRow("mixed separators: the lines of the other stay whole")
        << "a;b\n1;2\n3,4\n"_ba << Rows{{u"a"_s, u"b"_s}, {u"1"_s, u"2"_s}, {u"3,4"_s, u""_s}}
        << ';' << TextEncoding::Windows1252 << LineEnding::Lf << none << qsizetype(0) << false;
    // The _ba literal carries its own length, so the zero bytes do not cut the input short. The
    // first field is a string of one NUL character, which differs from an empty one.
    QTest::newRow("NUL bytes are kept")
        << "a,b\n\0,x\0y\n"_ba
        << Rows{{u"a"_s, u"b"_s}, {QString(QChar(0)), u"x"_s + QChar(0) + u"y"_s}} << ','
        << TextEncoding::Windows1252 << LineEnding::Lf << none << qsizetype(0) << false;
}

void TestCsvFile::reads() {
    QFETCH(QByteArray, bytes);
    QFETCH(Rows, content);
    QFETCH(char, separator);
    QFETCH(TextEncoding, encoding);
    QFETCH(LineEnding, ending);
    QFETCH(int, problem);
    QFETCH(qsizetype, problemLine);
    QFETCH(bool, blanked);
    Table table;
    const FileResult result = parsed(bytes, table);
    // Holds for the faulty rows too: a quoting fault is reported beside a successful read and does
    // not make it fail.
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(contentOf(table), content);
    QCOMPARE(int(table.separator()), int(separator));
    QCOMPARE(table.encoding(), encoding);
    QCOMPARE(table.lineEnding(), ending);
    QCOMPARE(int(result.problem), problem);
    QCOMPARE(result.problemLine, problemLine);
    QCOMPARE(result.blanked, blanked);
}

void TestCsvFile::writes_data() {
    QTest::addColumn<Rows>("content");
    QTest::addColumn<char>("separator");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<LineEnding>("ending");
    QTest::addColumn<QByteArray>("bytes");

    // With a comma as separator, a,b needs quotes and inner quotes are doubled, while outer blanks
    // and the other separators in an entry stay bare. The empty last cell leaves just the comma
    // before the line end.
    QTest::newRow("only what needs it is quoted")
        << Rows{{u"Name"_s, u"Note"_s},
                {u"Ann"_s, u"a,b"_s},
                {u"say \"hi\""_s, u" spaced "_s},
                {u"x;y|z"_s, u""_s}}
        << ',' << TextEncoding::Windows1252 << LineEnding::CrLf
        << "Name,Note\r\nAnn,\"a,b\"\r\n\"say \"\"hi\"\"\", spaced \r\nx;y|z,\r\n"_ba;
    // Quoted separators do not count when the separator is detected, so the title line speaks for
    // the semicolon alone. The comma in the entry 1,5 can then stay bare.
    QTest::newRow("titles quote every separator, so the file reads back with its own")
        << Rows{{u"a,b"_s, u"c|d"_s}, {u"1,5"_s, u"2"_s}} << ';' << TextEncoding::Windows1252
        << LineEnding::Lf << "\"a,b\";\"c|d\"\n1,5;2\n"_ba;
    // A single column leaves no separator in the file to detect, so a bare a,b would be split in
    // two when read. The empty entry becomes a blank line.
    QTest::newRow("one column quotes every separator")
        << Rows{{u"Title"_s}, {u"a,b"_s}, {u""_s}, {u"c"_s}} << '\t' << TextEncoding::Windows1252
        << LineEnding::Lf << "Title\n\"a,b\"\n\nc\n"_ba;
    // The entry has one text for three columns, so two empty fields follow it: 1||.
    QTest::newRow("short entries padded")
        << Rows{{u"a"_s, u"b"_s, u"c"_s}, {u"1"_s}} << '|' << TextEncoding::Windows1252
        << LineEnding::Cr << "a|b|c\r1||\r"_ba;
    QTest::newRow("Windows-1252") << Rows{{u"\u00E9"_s}, {u"\u20AC"_s}} << ','
                                  << TextEncoding::Windows1252 << LineEnding::CrLf
                                  << "\xE9\r\n\x80\r\n"_ba;
    QTest::newRow("UTF-8 with mark")
        << Rows{{u"\u00E9"_s}, {u"x"_s}} << ',' << TextEncoding::Utf8WithBom << LineEnding::Lf
        << "\xEF\xBB\xBF\xC3\xA9\nx\n"_ba;
    // A first title whose bytes start like a mark is quoted, or it would lose them.
    QTest::newRow("UTF-8 title starting with U+FEFF")
        << Rows{{u"\uFEFFa"_s, u"b"_s}, {u"\u00E9"_s, u"c"_s}} << ',' << TextEncoding::Utf8
        << LineEnding::Lf << "\"\xEF\xBB\xBF\x61\",b\n\xC3\xA9,c\n"_ba;
    // The first three characters encode as EF BB BF in Windows-1252. With the quote in front the
    // file starts with 22 instead, and the title "b" needs no quotes.
    QTest::newRow("Windows-1252 title starting with the mark's bytes")
        << Rows{{u"\u00EF\u00BB\u00BF\u00E9"_s, u"b"_s}} << ',' << TextEncoding::Windows1252
        << LineEnding::Lf << "\"\xEF\xBB\xBF\xE9\",b\n"_ba;
    // U+4E2D has no Windows-1252 byte, so the encoding set on the table gives way rather than the
    // text being lost.
    QTest::newRow("text beyond Windows-1252 goes out as UTF-8 with a mark")
        << Rows{{u"\u4E2D"_s}} << ',' << TextEncoding::Windows1252 << LineEnding::Lf
        << "\xEF\xBB\xBF\xE4\xB8\xAD\n"_ba;
}

void TestCsvFile::writes() {
    QFETCH(Rows, content);
    QFETCH(char, separator);
    QFETCH(TextEncoding, encoding);
    QFETCH(LineEnding, ending);
    QFETCH(QByteArray, bytes);
    Table table;
    fill(table, content);
    table.setSeparator(separator);
    table.setEncoding(encoding);
    table.setLineEnding(ending);
    const QByteArray written = velmora::csvfile::toBytes(table);
    QCOMPARE(written, bytes);
    // Read again, it gives the same table.
    Table back;
    QVERIFY(parsed(written, back).ok);
    // Compared with the table's content and not with the fetched rows, because a short entry such
    // as {"1"} comes back padded to {"1", "", ""}.
    QCOMPARE(contentOf(back), contentOf(table));
}

// Each input is already in the form the writer produces, with quotes just where they are needed
// and an end on the last line. Other valid input, such as a file without that last line end, would
// read well but come back with different bytes.
void TestCsvFile::readsBackByteForByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("comma CR LF") << "Name,City\r\nAnn,\"Rome, Italy\"\r\n\"\"\"q\"\"\",\r\n"_ba;
    // The last line is an entry of two empty fields and has to return as a lone semicolon, not as
    // a blank line.
    QTest::newRow("semicolon LF UTF-8") << "Nom;Prix\nCaf\xC3\xA9;1,5\n;\n"_ba;
    QTest::newRow("TAB CR with mark") << "\xEF\xBB\xBFk\tv\rx\t\"a\"\"b\"\r"_ba;
    QTest::newRow("pipe Windows-1252") << "a|b\n\xE9|\x80\n"_ba;
    QTest::newRow("one column") << "t\n\"a;b\"\n\nc\n"_ba;
}

void TestCsvFile::readsBackByteForByte() {
    QFETCH(QByteArray, bytes);
    Table table;
    QVERIFY(parsed(bytes, table).ok);
    // Nothing is set between the two calls, so the separator, encoding and line ending must all
    // have been kept in the table by the parse.
    QCOMPARE(velmora::csvfile::toBytes(table), bytes);
}

// Through the files: the suffix picks the reader, the table's form the writer.
void TestCsvFile::savesAndReadsFiles() {
    QTemporaryDir dir;
    // The upper-case suffix checks that the path test ignores case.
    const QString csv = dir.filePath(u"list.CSV"_s);
    const QString vmd = dir.filePath(u"list.vmd"_s);
    QVERIFY(velmora::csvfile::isCsvPath(csv));
    QVERIFY(velmora::csvfile::isCsvPath(u"a.tsv"_s));
    QVERIFY(velmora::csvfile::isCsvPath(u"a.txt"_s));
    QVERIFY(!velmora::csvfile::isCsvPath(vmd));

    Table table;
    // The text x;y holds the separator set next, so the round trip depends on quoting as well.
    fill(table, Rows{{u"a"_s, u"b"_s}, {u"1"_s, u"x;y"_s}});
    table.setSeparator(';');
    QVERIFY(velmora::saveTableFile(table, csv));
    Table fromCsv;
    QVERIFY(velmora::readTableFile(csv, fromCsv));
    QCOMPARE(int(fromCsv.separator()), int(';'));
    QCOMPARE(contentOf(fromCsv), contentOf(table));

    // A separator of 0 marks a table that is not delimited text. Without this the table read from
    // the CSV file would keep its semicolon, and that form decides how it is written.
    fromCsv.setSeparator(0);
    QVERIFY(velmora::saveTableFile(fromCsv, vmd));
    Table fromVmd;
    QVERIFY(velmora::readTableFile(vmd, fromVmd));
    QCOMPARE(int(fromVmd.separator()), 0);
    QCOMPARE(contentOf(fromVmd), contentOf(table));

    // An empty file fails as an empty table file does.
    QFile empty(dir.filePath(u"empty.csv"_s));
    // Opening for writing and closing again leaves a file of zero bytes on disk, so the read below
    // fails on its content and not on a missing file.
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();
    Table none;
    QVERIFY(!velmora::readTableFile(empty.fileName(), none));
}

QTEST_GUILESS_MAIN(TestCsvFile)
#include "tst_csvfile.moc"
