/*
 * Checks the list of recently used files, first in memory and then through a profile file on disk.
 * The tests build lists with add() and remove(), or from raw file bytes, and compare the resulting
 * order of paths. The captions shown for the entries are checked apart from any list, through a
 * static call.
 */
#include "settings/recentfiles.h"
#include "tempfolder.h"

#include <QTest>

using namespace Qt::StringLiterals;
using velmora::RecentFiles;

namespace {

// "/t/1.vmd" .. : short paths for the cases.
QString p(int n) {
    return u"/t/"_s + QString::number(n) + u".vmd"_s;
}

} // namespace

class TestRecentFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_dir.renew(); }

    void adding_data();
    void adding();
    void removing();
    void readsWhatWasWritten();
    void readingSkipsWhatItCannotUse_data();
    void readingSkipsWhatItCannotUse();
    void captions_data();
    void captions();

private:
    TempFolder m_dir;
};

// Newest first; a file already listed moves to the front; past eight the oldest goes.
void TestRecentFiles::adding_data() {
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("list");
    QTest::newRow("newest first") << QStringList{p(1), p(2)} << QStringList{p(2), p(1)};
    QTest::newRow("again moves to the front")
        << QStringList{p(1), p(2), p(3), p(1)} << QStringList{p(1), p(3), p(2)};
    // Paths are cleaned before they are compared: "/t/a/../1.vmd" and "/t//1.vmd" both become
    // "/t/1.vmd", so the third add moves an entry to the front instead of making a new one.
    QTest::newRow("the same path spelled another way")
        << QStringList{u"/t/a/../1.vmd"_s, p(2), u"/t//1.vmd"_s} << QStringList{p(1), p(2)};
    QStringList nine;
    for (int i = 1; i <= 9; ++i)
        nine.append(p(i));
    QTest::newRow("nine: the first drops off")
        << nine << QStringList{p(9), p(8), p(7), p(6), p(5), p(4), p(3), p(2)};
    QTest::newRow("empty path ignored") << QStringList{p(1), QString()} << QStringList{p(1)};
#ifdef Q_OS_WIN
    // The newer spelling replaces the older one.
    QTest::newRow("case does not matter")
        << QStringList{u"C:/T/A.vmd"_s, u"c:/t/a.vmd"_s} << QStringList{u"c:/t/a.vmd"_s};
#else
    QTest::newRow("case matters") << QStringList{u"/t/A.vmd"_s, u"/t/a.vmd"_s}
                                  << QStringList{u"/t/a.vmd"_s, u"/t/A.vmd"_s};
#endif
}

void TestRecentFiles::adding() {
    QFETCH(QStringList, added);
    QFETCH(QStringList, list);
    RecentFiles recent;
    for (const QString &path : added)
        recent.add(path);
    QCOMPARE(recent.paths(), list);
}

void TestRecentFiles::removing() {
    RecentFiles recent;
    for (int i = 1; i <= 3; ++i)
        recent.add(p(i));
    recent.remove(p(2));
    recent.remove(p(7)); // not there: nothing happens
    QCOMPARE(recent.paths(), (QStringList{p(3), p(1)}));
}

// Written to its own file and read back the same, also paths beyond Windows-1252; a
// shorter list written over a longer one leaves no stale names behind.
void TestRecentFiles::readsWhatWasWritten() {
    // The ninth path pushes out the first, so a full list of eight is written, one of them in
    // Cyrillic.
    const QString ini = m_dir.filePath(u"recent.ini"_s);
    RecentFiles recent;
    for (int i = 1; i <= 8; ++i)
        recent.add(p(i));
    recent.add(u"/home/анна/Город & co.vmd"_s);
    QVERIFY(recent.write(ini));
    QCOMPARE(RecentFiles::read(ini).paths(), recent.paths());

    // The file still holds eight entries from the write above; none but the new one may come back.
    RecentFiles shorter;
    shorter.add(p(5));
    QVERIFY(shorter.write(ini));
    QCOMPARE(RecentFiles::read(ini).paths(), QStringList{p(5)});
    QCOMPARE(RecentFiles::read(m_dir.filePath(u"none.ini"_s)).paths(), QStringList{});

    // A path longer than a profile value holds is left out, not cut short.
    RecentFiles longPath;
    longPath.add(p(1));
    // 1 + 300 + 4 = 305 characters, more than the 255 a profile read returns. A shortened path
    // would name a different file, so the entry is dropped and the older one still comes back.
    longPath.add(u"/"_s + QString(300, u'x') + u".vmd"_s);
    QVERIFY(longPath.write(ini));
    QCOMPARE(RecentFiles::read(ini).paths(), QStringList{p(1)});
}

void TestRecentFiles::readingSkipsWhatItCannotUse_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("list");
    // The empty File2 is skipped, and File4 repeats File1, which keeps its earlier place.
    QTest::newRow("gaps and repeats")
        << QByteArray("[Data]\r\nFile1=/t/1.vmd\r\nFile2=\r\nFile3=/t/2.vmd\r\nFile4=/t/1.vmd\r\n")
        << QStringList{p(1), p(2)};
    QTest::newRow("keys past eight and other sections ignored")
        << QByteArray("[Other]\nFile1=/x.vmd\n[Data]\nFile9=/t/9.vmd\nfile2=/t/2.vmd\n")
        << QStringList{p(2)};
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    QTest::newRow("not a profile file") << QByteArray("\x00\x01garbage", 9) << QStringList{};
}

void TestRecentFiles::readingSkipsWhatItCannotUse() {
    QFETCH(QByteArray, file);
    QFETCH(QStringList, list);
    const QString ini = m_dir.filePath(u"recent.ini"_s);
    TempFolder::write(ini, file);
    QCOMPARE(RecentFiles::read(ini).paths(), list);
}

void TestRecentFiles::captions_data() {
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("caption");
    // The index counts from 0 but the number shown from 1. The & makes that digit the menu
    // shortcut, and the folder is left out.
    QTest::newRow("first") << 0 << u"/home/ann/books.vmd"_s << u"&1 books.vmd"_s;
    QTest::newRow("eighth") << 7 << u"/t/x"_s << u"&8 x"_s;
    // A single & in the name would be taken as a shortcut mark, so it is doubled.
    QTest::newRow("ampersand shows as itself") << 1 << u"/t/A&B.vmd"_s << u"&2 A&&B.vmd"_s;
}

void TestRecentFiles::captions() {
    QFETCH(int, index);
    QFETCH(QString, path);
    QFETCH(QString, caption);
    QCOMPARE(RecentFiles::caption(index, path), caption);
}

QTEST_GUILESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
