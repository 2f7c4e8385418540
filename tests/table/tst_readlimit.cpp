#include "table/tablefile.h"

#include <QDir>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
namespace tablefile = velmora::tablefile;
Q_DECLARE_METATYPE(velmora::tablefile::ParseLimits)

namespace {

constexpr qint64 GB = qint64(1) << 30;

} // namespace

// A file larger than the machine can hold is refused before a byte is read, from its
// size alone, so no test needs a file of that size. A file that passes that check but
// would still take too much once read is refused by the parser, against limits a test
// can make small.
class TestReadLimit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void decidesFromSizeAndMemory_data();
    void decidesFromSizeAndMemory();
    void refusalNamesSizesAndFile();
    void tableLimitIsThreeQuartersOfMemory();
    void parseRefusesPastItsLimits_data();
    void parseRefusesPastItsLimits();
};

void TestReadLimit::decidesFromSizeAndMemory_data() {
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<qint64>("memory");
    QTest::addColumn<bool>("opens");
    QTest::newRow("30 GB file, 24 GB machine") << 30 * GB << 24 * GB << false;
    QTest::newRow("file as large as the memory") << 24 * GB << 24 * GB << false;
    QTest::newRow("exactly half the memory") << 12 * GB << 24 * GB << true;
    QTest::newRow("one byte past half") << 12 * GB + 1 << 24 * GB << false;
    QTest::newRow("a million-row table") << (qint64(120) << 20) << 4 * GB << true;
    QTest::newRow("empty file") << qint64(0) << 4 * GB << true;
    QTest::newRow("odd memory size rounds down") << qint64(1) << qint64(1) << false;
    QTest::newRow("unknown memory allows 8 GB") << 8 * GB << qint64(0) << true;
    QTest::newRow("unknown memory refuses more") << 8 * GB + 1 << qint64(0) << false;
    QTest::newRow("memory reported below zero") << 30 * GB << qint64(-1) << false;
}

void TestReadLimit::decidesFromSizeAndMemory() {
    QFETCH(qint64, fileSize);
    QFETCH(qint64, memory);
    QFETCH(bool, opens);
    const velmora::FileResult result = tablefile::checkReadSize(fileSize, memory, u"t.vmd"_s);
    QCOMPARE(result.ok, opens);
    QCOMPARE(result.error.isEmpty(), opens);
}

void TestReadLimit::refusalNamesSizesAndFile() {
    const QString path = QDir::temp().filePath(u"huge.vmd"_s);
    const velmora::FileResult result = tablefile::checkReadSize(30 * GB, 24 * GB, path);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith(u"Out of memory"_s), qPrintable(result.error));
    QVERIFY2(result.error.contains(u"30.0 GB"_s), qPrintable(result.error));
    QVERIFY2(result.error.contains(u"12.0 GB"_s), qPrintable(result.error));
    QVERIFY2(result.error.endsWith(QDir::toNativeSeparators(path)), qPrintable(result.error));
}

void TestReadLimit::tableLimitIsThreeQuartersOfMemory() {
    QCOMPARE(tablefile::tableMemoryLimitBytes(24 * GB), 18 * GB);
    QCOMPARE(tablefile::tableMemoryLimitBytes(0), 12 * GB);
    // Every file the size check lets through has at least its own size as room.
    QVERIFY(tablefile::tableMemoryLimitBytes(24 * GB) > tablefile::readLimitBytes(24 * GB));
}

namespace {

// A header of `columns` titles and `lines` entries of `line` each, CR LF ended.
QByteArray tableBytes(int columns, qsizetype lines, const QByteArray &line) {
    QByteArray bytes;
    for (int c = 0; c < columns; ++c)
        bytes += "T\t";
    bytes += "\r\n";
    for (qsizetype i = 0; i < lines; ++i)
        bytes += line + "\r\n";
    return bytes;
}

} // namespace

void TestReadLimit::parseRefusesPastItsLimits_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<tablefile::ParseLimits>("limits");
    QTest::addColumn<QString>("reason"); // how the refusal starts; empty where it opens
    QTest::addColumn<qsizetype>("entries");

    // 10,000 one-byte entries: 31 KB of file, but 12 bytes of index a line on top.
    const QByteArray shortLines = tableBytes(1, 10000, "x");
    QTest::newRow("short lines need more than the file")
        << shortLines << tablefile::ParseLimits{.memoryBytes = 3 * shortLines.size()}
        << u"Out of memory"_s << qsizetype(0);
    QTest::newRow("short lines with room")
        << shortLines << tablefile::ParseLimits{.memoryBytes = 10 * shortLines.size()} << QString()
        << qsizetype(10000);
    // Each 0x80 byte becomes the three bytes of the euro sign.
    const QByteArray euros = tableBytes(1, 1, QByteArray(3000, '\x80'));
    QTest::newRow("Windows-1252 that triples")
        << euros << tablefile::ParseLimits{.memoryBytes = 2 * euros.size()} << u"Out of memory"_s
        << qsizetype(0);
    QTest::newRow("as many plain letters")
        << tableBytes(1, 1, QByteArray(3000, 'e'))
        << tablefile::ParseLimits{.memoryBytes = 2 * euros.size()} << QString() << qsizetype(1);

    QTest::newRow("entry one byte too long")
        << tableBytes(1, 2, QByteArray(11, 'a')) << tablefile::ParseLimits{.lineBytes = 10}
        << u"Out of string space"_s << qsizetype(0);
    QTest::newRow("entry exactly at the limit")
        << tableBytes(1, 2, QByteArray(10, 'a')) << tablefile::ParseLimits{.lineBytes = 10}
        << QString() << qsizetype(2);
    // Over a megabyte the second half of the file is indexed by another thread.
    QByteArray longAtTheEnd = tableBytes(1, 200000, "abcd");
    longAtTheEnd += QByteArray(5000, 'z') + "\r\n";
    QTest::newRow("too long in the second half")
        << longAtTheEnd << tablefile::ParseLimits{.lineBytes = 4096} << u"Out of string space"_s
        << qsizetype(0);
    QTest::newRow("a header line is no entry")
        << QByteArray(QByteArray(50, 'h') + "\t\r\nok\r\n")
        << tablefile::ParseLimits{.lineBytes = 10} << QString() << qsizetype(1);

    QTest::newRow("one column too many")
        << tableBytes(5, 1, "a") << tablefile::ParseLimits{.columns = 4} << u"Overflow"_s
        << qsizetype(0);
    QTest::newRow("as many columns as allowed")
        << tableBytes(4, 1, "a") << tablefile::ParseLimits{.columns = 4} << QString()
        << qsizetype(1);
}

void TestReadLimit::parseRefusesPastItsLimits() {
    QFETCH(QByteArray, bytes);
    QFETCH(tablefile::ParseLimits, limits);
    QFETCH(QString, reason);
    QFETCH(qsizetype, entries);

    velmora::Table table;
    table.addColumn(u"Earlier"_s);
    table.addEntry(u"left over"_s);
    const velmora::FileResult parsed = tablefile::parse(bytes, table, limits);
    QVERIFY2(reason.isEmpty() ? bool(parsed) : !parsed && parsed.error.startsWith(reason),
             qPrintable(parsed.error));
    QCOMPARE(table.entryCount(), entries);
    if (!reason.isEmpty())
        QCOMPARE(table.columnCount(), 0);
}

QTEST_APPLESS_MAIN(TestReadLimit)
#include "tst_readlimit.moc"
