/*
 * Checks how a table becomes file bytes and comes back, and what happens when a file cannot be
 * read or saved. The first line holds the column titles and later lines the entries, with a TAB
 * after each text written. Test rows give bytes that parse turns into a table and toBytes writes
 * again, to be compared with the same bytes or their normal form. The table carries its encoding
 * and line ends from reading to writing, but text that Windows-1252 cannot keep is written as
 * UTF-8.
 */
#include "table/tablefile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using velmora::LineEnding;
using velmora::Table;
using velmora::TextEncoding;
namespace tablefile = velmora::tablefile;

namespace {

// Column titles and each entry's fields, as one list of lists for comparisons.
QList<QStringList> contents(const Table &t) {
    // The titles come first even when there are none, so the entries always start at index 1.
    // Fields are listed as held, without filling up or cutting to the column count.
    QList<QStringList> out;
    QStringList titles;
    for (int c = 0; c < t.columnCount(); ++c)
        titles << t.columnTitle(c);
    out << titles;
    for (qsizetype r = 0; r < t.entryCount(); ++r)
        out << t.fields(r);
    return out;
}

Table parsed(const QByteArray &bytes) {
    Table t;
    tablefile::parse(bytes, t);
    return t;
}

void writeFile(const QString &path, const QByteArray &bytes) {
    // Without the Text flag CR and LF reach the disk unchanged on every platform. The file closes
    // as f goes out of scope, before a test reads it.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A change made to a table read from a file.
using TableEdit = std::function<void(Table &)>;

} // namespace

// Lets the function type be a column of test data. The macro must be used at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(TableEdit)

class TestTableFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void writesTheClassicExample();
    void reads_data();
    void reads();
    void roundTripsByteForByte_data();
    void roundTripsByteForByte();
    void normalisesOnWrite_data();
    void normalisesOnWrite();
    void newTableEncoding_data();
    void newTableEncoding();
    void encodingFollowsWhatIsWritten_data();
    void encodingFollowsWhatIsWritten();
    void noColumnCountLimit();
    void readFailures_data();
    void readFailures();
    void failedSaveKeepsOldFile();
    void saveReplacesFile();
    void sortedOrderIsWritten();
};

void TestTableFile::writesTheClassicExample() {
    Table t;
    t.addColumn(u"Name"_s);
    t.addColumn(u"Phone"_s);
    // The returned row tells addSubItem which entry to extend. Bob has one field but is written
    // with two TABs, one for each column.
    const qsizetype ann = t.addEntry(u"Ann"_s);
    t.addSubItem(ann, u"555"_s);
    t.addEntry(u"Bob"_s);
    QCOMPARE(tablefile::toBytes(t), "Name\tPhone\t\r\nAnn\t555\t\r\nBob\t\t\r\n"_ba);
}

void TestTableFile::reads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QStringList>>("expected");
    using L = QList<QStringList>;
    // The text after an entry's final TAB counts as an empty field, so Ann has three fields in a
    // table of two columns. The header gets no title from it.
    QTest::newRow("classic example")
        << "Name\tPhone\t\r\nAnn\t555\t\r\nBob\t\t\r\n"_ba
        << L{{u"Name"_s, u"Phone"_s}, {u"Ann"_s, u"555"_s, u""_s}, {u"Bob"_s, u""_s, u""_s}};
    // A title counts only when a TAB follows it, so Phone is lost. An entry's last text needs no
    // TAB, as x shows in the next row.
    QTest::newRow("header without final tab loses its last title")
        << "Name\tPhone\r\n"_ba << L{{u"Name"_s}};
    QTest::newRow("fewer and more fields")
        << "A\tB\tC\t\r\nx\r\ny\t1\t2\t3\t4\t\r\n"_ba
        << L{{u"A"_s, u"B"_s, u"C"_s}, {u"x"_s}, {u"y"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s, u""_s}};
    // An empty first line is a header without columns, while later empty lines are skipped.
    QTest::newRow("no columns") << "\r\nfirst\t\r\nsecond\t\r\n"_ba
                                << L{{}, {u"first"_s, u""_s}, {u"second"_s, u""_s}};
    QTest::newRow("last line without line end") << "A\t\r\nx\t"_ba << L{{u"A"_s}, {u"x"_s, u""_s}};
    QTest::newRow("blank lines hold no entry and do not stop the read")
        << "A\t\r\nx\t\r\n\r\n\r\ny\t\r\n\r\n"_ba << L{{u"A"_s}, {u"x"_s, u""_s}, {u"y"_s, u""_s}};
    QTest::newRow("CR alone ends lines")
        << "A\t\rx\t\ry\t\r"_ba << L{{u"A"_s}, {u"x"_s, u""_s}, {u"y"_s, u""_s}};
    // In a file with CR LF line ends a lone LF is text. The next row has no CR at all, and there
    // LF ends the lines.
    QTest::newRow("LF inside a CR LF file belongs to the text")
        << "A\t\r\nx\ny\t\r\n"_ba << L{{u"A"_s}, {u"x\ny"_s, u""_s}};
    QTest::newRow("LF-only file reads as lines")
        << "A\tB\t\nx\t1\t\ny\t2\t\n"_ba
        << L{{u"A"_s, u"B"_s}, {u"x"_s, u"1"_s, u""_s}, {u"y"_s, u"2"_s, u""_s}};
    QTest::newRow("Windows-1252 bytes")
        << "Caf\xe9\t\r\n\x80 5\t\r\n"_ba << L{{u"Caf\u00e9"_s}, {u"\u20ac 5"_s, u""_s}};
    QTest::newRow("UTF-8 bytes") << "Caf\xc3\xa9\t\r\n\xe2\x82\xac 5\t\r\n"_ba
                                 << L{{u"Caf\u00e9"_s}, {u"\u20ac 5"_s, u""_s}};
    QTest::newRow("UTF-8 mark") << "\xef\xbb\xbfName\t\r\nx\t\r\n"_ba
                                << L{{u"Name"_s}, {u"x"_s, u""_s}};
    QTest::newRow("U+FEFF after the mark and at a field's start stays")
        << "\xef\xbb\xbf\xef\xbb\xbfName\t\r\nx\t\xef\xbb\xbfy\t\r\n"_ba
        << L{{u"\ufeffName"_s}, {u"x"_s, u"\ufeffy"_s, u""_s}};
    // C3 A9 alone would be one UTF-8 character, but E9 before a TAB is not valid UTF-8. The choice
    // holds for the whole file, so the first field reads as two characters.
    QTest::newRow("invalid UTF-8 reads as Windows-1252")
        << "\xc3\xa9\t\xe9\t\r\n"_ba << L{{u"\u00c3\u00a9"_s, u"\u00e9"_s}};
    QTest::newRow("NUL inside a field")
        << QByteArray("A\t\r\nx\0y\t\r\n", 10) << L{{u"A"_s}, {u"x"_s + QChar(0) + u"y"_s, u""_s}};
}

void TestTableFile::reads() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, expected);
    QCOMPARE(contents(parsed(bytes)), expected);
}

void TestTableFile::roundTripsByteForByte_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("classic example") << "Name\tPhone\t\r\nAnn\t555\t\r\nBob\t\t\r\n"_ba;
    QTest::newRow("UTF-8 with mark") << "\xef\xbb\xbf\xc3\xb1\t\r\n\xe2\x82\xac\t\r\n"_ba;
    QTest::newRow("UTF-8 without mark") << "\xc3\xb1\t\r\n\xe6\x97\xa5\t\r\n"_ba;
    QTest::newRow("U+FEFF at the start of a title")
        << "\xef\xbb\xbf\xef\xbb\xbf\xef\xbb\xbfT\t\r\nx\t\r\n"_ba;
    QTest::newRow("LF line ends") << "A\tB\t\nx\t1\t\n"_ba;
    QTest::newRow("no columns") << "\r\nfirst\t\r\nsecond\t\r\n"_ba;
    // Holds the 253 byte values other than TAB, CR and LF, even those to which Windows-1252 gives
    // no character, such as 0x81. They are not valid UTF-8 together, so each is read alone and
    // must come back as the same byte.
    QByteArray every;
    for (int b = 0; b < 256; ++b) {
        if (b != '\t' && b != '\r' && b != '\n')
            every.append(char(b));
    }
    QTest::newRow("every Windows-1252 byte") << "T\t\r\n"_ba + every + "\t\r\n"_ba;
}

void TestTableFile::roundTripsByteForByte() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(tablefile::toBytes(parsed(bytes)), bytes);
}

void TestTableFile::normalisesOnWrite_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("CR alone is written as CR LF") << "A\t\rx\t\r"_ba
                                                  << "A\t\r\nx\t\r\n"_ba;
    // Entries are fitted to the columns: x gets a TAB for each of the two, and in the next row 1
    // and 2 lie beyond the only column.
    QTest::newRow("short entry gets its empty fields") << "A\tB\t\r\nx\r\n"_ba
                                                       << "A\tB\t\r\nx\t\t\r\n"_ba;
    QTest::newRow("extra fields are not written") << "A\t\r\nx\t1\t2\t\r\n"_ba
                                                  << "A\t\r\nx\t\r\n"_ba;
    QTest::newRow("blank lines go") << "A\t\r\n\r\nx\t\r\n"_ba
                                    << "A\t\r\nx\t\r\n"_ba;
    QTest::newRow("header without final tab") << "A\tB"_ba
                                              << "A\t\r\n"_ba;
    // Without its header's last title the text left is Windows-1252 bytes that form
    // UTF-8; written as they are, they would read back as other characters.
    QTest::newRow("Windows-1252 text that would read as UTF-8")
        << "\xfc\r\n\xc3\xa9\t\r\n"_ba
        << "\xef\xbb\xbf\r\n\xc3\x83\xc2\xa9\t\r\n"_ba;
}

void TestTableFile::normalisesOnWrite() {
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, written);
    QCOMPARE(tablefile::toBytes(parsed(bytes)), written);
}

void TestTableFile::newTableEncoding_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    // The literal is split because the letter a is a hex digit and would join the escape before
    // it. With no columns the header is an empty line, yet the entry's first text is still
    // written.
    QTest::newRow("fits Windows-1252") << u"Espa\u00f1a \u20ac"_s
                                       << "\r\nEspa\xf1"
                                          "a \x80\t\r\n"_ba;
    // In Windows-1252 these characters are the bytes C3 and A9, which together read as one
    // character in UTF-8. Written as UTF-8 with a mark they become C3 83 and C2 A9.
    QTest::newRow("Windows-1252 bytes that would read as UTF-8")
        << u"\u00c3\u00a9"_s << "\xef\xbb\xbf\r\n\xc3\x83\xc2\xa9\t\r\n"_ba;
    QTest::newRow("needs UTF-8") << u"\u65e5\u672c"_s
                                 << "\xef\xbb\xbf\r\n\xe6\x97\xa5\xe6\x9c\xac\t\r\n"_ba;
}

void TestTableFile::newTableEncoding() {
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    Table t;
    t.addEntry(text);
    QCOMPARE(tablefile::toBytes(t), written);
    // A Windows-1252 file that gains a character it cannot hold is saved as UTF-8.
    Table read = parsed("T\t\r\nx\t\r\n"_ba);
    read.setText(0, 0, text);
    const QByteArray again = tablefile::toBytes(read);
    Table back = parsed(again);
    QCOMPARE(back.text(0, 0), text);
}

void TestTableFile::encodingFollowsWhatIsWritten_data() {
    QTest::addColumn<TableEdit>("edit");
    QTest::addColumn<bool>("staysWindows1252");
    const QString outside = u"\u0141"_s; // Ł: not in Windows-1252
    // The edits run after this function has returned, so they capture the text by copy; a
    // reference would dangle. The TableEdit wrapper is needed because a value must have exactly
    // its column's type.
    QTest::newRow("title renamed and back") << TableEdit([=](Table &t) {
        t.setColumnTitle(0, outside);
        t.setColumnTitle(0, u"Name"_s);
    }) << true;
    QTest::newRow("text edited and back") << TableEdit([=](Table &t) {
        t.setText(0, 0, outside);
        t.setText(0, 0, u"Caf\u00e9"_s);
    }) << true;
    QTest::newRow("entry added and deleted")
        << TableEdit([=](Table &t) { t.removeEntry(t.addEntry(outside)); }) << true;
    // Field 1 is at first the empty text after the entry's TAB. Removing column 1 takes the new
    // title and this text with it.
    QTest::newRow("column added and deleted") << TableEdit([=](Table &t) {
        t.addColumn(outside);
        t.setText(0, 1, outside);
        t.removeColumn(1);
    }) << true;
    QTest::newRow("all entries deleted") << TableEdit([=](Table &t) {
        t.setText(0, 0, outside);
        t.removeAllEntries();
        t.addEntry(u"Caf\u00e9"_s);
    }) << true;
    // A text beyond the last column is kept but never written.
    QTest::newRow("only in an unsaved field")
        << TableEdit([=](Table &t) { t.setText(0, 3, outside); }) << true;
    QTest::newRow("still in a title")
        << TableEdit([=](Table &t) { t.setColumnTitle(0, outside); }) << false;
    QTest::newRow("still in the last entry")
        << TableEdit([=](Table &t) { t.addEntry(QStringList{outside}); }) << false;
}

void TestTableFile::encodingFollowsWhatIsWritten() {
    QFETCH(TableEdit, edit);
    QFETCH(bool, staysWindows1252);
    const QByteArray original = "Name\t\r\nCaf\xe9\t\r\n"_ba;
    Table t = parsed(original);
    // The lone E9 is not valid UTF-8, so the file starts out as Windows-1252, which the rows below
    // depend on.
    QCOMPARE(t.encoding(), TextEncoding::Windows1252);
    edit(t);
    const QByteArray written = tablefile::toBytes(t);
    // Each edit that keeps the table's texts in Windows-1252 ends where it started.
    if (staysWindows1252)
        QCOMPARE(written, original);
    else
        QVERIFY(written.startsWith("\xef\xbb\xbf"));
    // Whatever the encoding, no character is lost.
    Table back = parsed(written);
    QCOMPARE(back.entryCount(), t.entryCount());
    // Field 0 is the only one with a column, so a text set in field 3 is not expected back.
    for (qsizetype r = 0; r < t.entryCount(); ++r)
        QCOMPARE(back.text(r, 0), t.text(r, 0));
    QCOMPARE(back.columnTitle(0), t.columnTitle(0));
}

void TestTableFile::noColumnCountLimit() {
    QByteArray header;
    QByteArray line;
    // 40000 is above 32767, the most a signed 16-bit number holds, so a count or index kept in one
    // would fail here.
    for (int c = 0; c < 40000; ++c) {
        header += "c" + QByteArray::number(c) + "\t";
        line += QByteArray::number(c) + "\t";
    }
    const QByteArray bytes = header + "\r\n" + line + "\r\n";
    const Table t = parsed(bytes);
    QCOMPARE(t.columnCount(), 40000);
    QCOMPARE(t.columnTitle(39999), u"c39999"_s);
    QCOMPARE(t.text(0, 39999), u"39999"_s);
    QCOMPARE(tablefile::toBytes(t), bytes);
}

void TestTableFile::readFailures_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QByteArray>("content"); // written first unless null
    QTest::addColumn<QString>("reason");
    // An empty literal is not null, so readFailures creates this file with no bytes in it. A
    // default QByteArray is null, and then nothing is written at the path.
    QTest::newRow("empty file") << u"empty.vmd"_s << ""_ba << u"Input past end of file"_s;
    QTest::newRow("only a mark") << u"mark.vmd"_s << "\xef\xbb\xbf"_ba
                                 << u"Input past end of file"_s;
    QTest::newRow("missing file") << u"absent.vmd"_s << QByteArray() << u"File not found"_s;
    QTest::newRow("missing folder")
        << u"nowhere/absent.vmd"_s << QByteArray() << u"Path not found"_s;
    QTest::newRow("a folder") << u"."_s << QByteArray() << u"Path/File access error"_s;
}

void TestTableFile::readFailures() {
    QFETCH(QString, relativePath);
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath(relativePath);
    if (!content.isNull())
        writeFile(path, content);
    // The table has contents before the read, so the last two checks show that a failed read
    // empties it instead of keeping them.
    Table t = parsed("Old\t\r\nentry\t\r\n"_ba);
    const velmora::FileResult result = tablefile::read(path, t);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith(reason), qPrintable(result.error));
    QVERIFY2(result.error.contains(QDir::toNativeSeparators(path)), qPrintable(result.error));
    QCOMPARE(t.columnCount(), 0);
    QCOMPARE(t.entryCount(), 0);
}

void TestTableFile::failedSaveKeepsOldFile() {
    QTemporaryDir dir;
    const Table t = parsed("A\t\r\nx\t\r\n"_ba);
    const QString missing = dir.filePath(u"gone/t.vmd"_s);
    const velmora::FileResult result = tablefile::save(t, missing);
    QVERIFY(!result.ok);
    QVERIFY(result.error.startsWith(u"Path not found"_s));
    QVERIFY(!QFile::exists(missing));

    // A folder already has the target's name. The save must fail and leave it a folder, not remove
    // it to make room for the file.
    const QString folderAsFile = dir.filePath(u"folder"_s);
    QVERIFY(QDir(dir.path()).mkdir(u"folder"_s));
    QVERIFY(!tablefile::save(t, folderAsFile).ok);
    QVERIFY(QFileInfo(folderAsFile).isDir());
}

void TestTableFile::saveReplacesFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.vmd"_s);
    // The old contents are longer than the 8 new bytes, so a tail left behind would show in the
    // comparison.
    writeFile(path, "old contents that are longer than the new ones\r\n"_ba);
    const Table t = parsed("A\t\r\nx\t\r\n"_ba);
    QVERIFY(tablefile::save(t, path).ok);
    QCOMPARE(readFile(path), "A\t\r\nx\t\r\n"_ba);
    Table back;
    QVERIFY(tablefile::read(path, back).ok);
    QCOMPARE(contents(back), contents(t));
}

void TestTableFile::sortedOrderIsWritten() {
    Table t = parsed("A\tB\t\r\nb\t2\t\r\na\t1\t\r\nc\t3\t\r\n"_ba);
    // Swaps the first two rows. Writing follows the table's present order, not that of the lines
    // it was read from.
    t.reorder({1, 0, 2});
    QCOMPARE(tablefile::toBytes(t), "A\tB\t\r\na\t1\t\r\nb\t2\t\r\nc\t3\t\r\n"_ba);
}

QTEST_APPLESS_MAIN(TestTableFile)
#include "tst_tablefile.moc"
