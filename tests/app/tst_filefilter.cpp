/*
 * Checks how velmora::qtNameFilters turns a bar-separated list of label and pattern pairs into Qt
 * name filters, first by comparing strings, then by matching file names against the resulting
 * patterns.
 */
#include "platform/filefilter.h"

#include <QDir>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

class TestFileFilter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void converts_data();
    void converts();
    void allFilesMatchesNamesWithoutDot();
};

void TestFileFilter::converts_data() {
    QTest::addColumn<QString>("classic");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("program's filter")
        << u"Velmora Data tables (*.vmd)|*.vmd|All files|*.*|"_s
        << QStringList{u"Velmora Data tables (*.vmd)"_s, u"All files (*)"_s};
    QTest::newRow("no final bar") << u"Text|*.txt"_s << QStringList{u"Text (*.txt)"_s};
    QTest::newRow("several patterns")
        << u"Tables|*.vmd;*.txt|"_s << QStringList{u"Tables (*.vmd *.txt)"_s};
    // The label's own bracket is replaced, not kept beside the new one, and *.* becomes *.
    QTest::newRow("label names other patterns")
        << u"Everything (*.*)|*.*|"_s << QStringList{u"Everything (*)"_s};
    // A pair without a pattern yields no filter, yet the pairing stays in step: Text still gets
    // *.txt.
    QTest::newRow("empty pattern dropped")
        << u"Nothing||Text|*.txt|"_s << QStringList{u"Text (*.txt)"_s};
    QTest::newRow("empty") << QString() << QStringList();
}

void TestFileFilter::converts() {
    QFETCH(QString, classic);
    QFETCH(QStringList, expected);
    QCOMPARE(velmora::qtNameFilters(classic), expected);
}

void TestFileFilter::allFilesMatchesNamesWithoutDot() {
    const QStringList filters =
        velmora::qtNameFilters(u"Velmora Data tables (*.vmd)|*.vmd|All files|*.*|");
    // Stops the test here on a mismatch, before filters[0] and filters[1] are read.
    QCOMPARE(filters.size(), 2);
    // The patterns Qt's dialog takes from the last bracket of a filter.
    const QRegularExpression bracket(u"\\(([^()]*)\\)$"_s);
    // "All files (*)" gives the single pattern "*"; several patterns would be parted by blanks.
    const QStringList all = bracket.match(filters[1]).captured(1).split(u' ');
    const QStringList tables = bracket.match(filters[0]).captured(1).split(u' ');
    // "x" is the telling case: *.* needs a dot and would miss it.
    for (const QString &name : {u"x"_s, u"x.vmd"_s, u"notes.txt"_s, u".hidden"_s})
        QVERIFY2(QDir::match(all, name), qPrintable(name));
    QVERIFY(QDir::match(tables, u"x.vmd"_s));
    QVERIFY(!QDir::match(tables, u"x"_s));
}

QTEST_APPLESS_MAIN(TestFileFilter)
#include "tst_filefilter.moc"
