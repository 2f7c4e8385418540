#include "table/tablefile.h"

#include <QDir>
#include <QLocale>
#include <QTest>

using namespace Qt::StringLiterals;
namespace tablefile = velmora::tablefile;

namespace {

constexpr qint64 GB = qint64(1) << 30;

} // namespace

// A file larger than the machine can hold is refused before a byte is read, from its
// size alone, so no test needs a file of that size.
class TestReadLimit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }
    void decidesFromSizeAndMemory_data();
    void decidesFromSizeAndMemory();
    void refusalNamesSizesAndFile();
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

QTEST_APPLESS_MAIN(TestReadLimit)
#include "tst_readlimit.moc"
