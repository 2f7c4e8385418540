/*
 * Checks the progress reports of reading and saving a table file: on success they rise to the
 * total, on failure none shows it reached, and being watched does not change the result.
 * initTestCase writes one 40 MiB file into the shared temporary folder, and the read and save
 * tests depend on it. The tests hand in a callback that gathers or checks the reports, then look
 * at the outcome, against an unwatched call or the known bytes where the call succeeds.
 */
#include "table/tablefile.h"
#include "table/tablefileparts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

using namespace Qt::StringLiterals;

namespace tablefile = velmora::tablefile;

namespace {

struct Step {
    qint64 done;
    qint64 total;
};

// A file of about `bytes` bytes: a header and numbered entries of three fields.
QByteArray tableBytes(qsizetype bytes) {
    QByteArray out = "Name\tCity\tNote\t\r\n";
    // The last line may begin just short of `bytes`. A line takes 38 bytes plus the digits of its
    // number, so the 64 spare bytes hold it without growing the array.
    out.reserve(bytes + 64);
    // A lone FC byte, ü in Windows-1252, is not valid UTF-8, so these bytes can't pass for UTF-8.
    for (int i = 0; out.size() < bytes; ++i)
        out += "entry " + QByteArray::number(i) + "\tZ\xfcrich\tsome longer note text\t\r\n";
    return out;
}

// The steps never fall, keep one total, and end at it; some lie on the way.
void verifySteps(const std::vector<Step> &steps) {
    QVERIFY(steps.size() >= 3);
    const qint64 total = steps.back().total;
    QVERIFY(total > 0);
    QCOMPARE(steps.back().done, total);
    qint64 before = 0;
    bool between = false;
    for (const Step &step : steps) {
        QCOMPARE(step.total, total);
        QVERIFY2(step.done >= before, qPrintable(u"%1 after %2"_s.arg(step.done).arg(before)));
        // Steps of 0, 40, 100 out of 100 pass because of the 40; 0, 0, 100 would not, as nothing
        // is reported on the way.
        between = between || (step.done > 0 && step.done < total);
        before = step.done;
    }
    QVERIFY(between);
}

} // namespace

class TestTableFileProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // Several pieces of reading and of writing.
        const QByteArray bytes = tableBytes(qsizetype(40) << 20);
        // Closed, and so flushed, when the function returns, before a test opens it.
        QFile f(dir.filePath(u"large.vmd"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    void readStepsEndAtTheTotal() {
        std::vector<Step> steps;
        velmora::Table table;
        const auto result =
            tablefile::read(dir.filePath(u"large.vmd"_s), table, [&](qint64 d, qint64 t) {
                steps.push_back({d, t});
            });
        QVERIFY2(result, qPrintable(result.error));
        verifySteps(steps);
        // The same table as a read nobody watches.
        velmora::Table plain;
        QVERIFY(tablefile::read(dir.filePath(u"large.vmd"_s), plain));
        QCOMPARE(table.entryCount(), plain.entryCount());
        QCOMPARE(tablefile::toBytes(table), tablefile::toBytes(plain));
    }

    void saveStepsEndAtTheTotal() {
        velmora::Table table;
        QVERIFY(tablefile::read(dir.filePath(u"large.vmd"_s), table));
        std::vector<Step> steps;
        const QString path = dir.filePath(u"saved.vmd"_s);
        const auto result = tablefile::save(table, path, [&](qint64 d, qint64 t) {
            steps.push_back({d, t});
        });
        QVERIFY2(result, qPrintable(result.error));
        verifySteps(steps);
        // The total bounds the file, and the bytes are those of a save nobody watches.
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // verifySteps wants the last step at the total even where the file comes out shorter, so
        // that step need not equal the bytes written.
        QVERIFY(saved.size() <= steps.back().total);
        QCOMPARE(saved.readAll(), tablefile::toBytes(table));
    }

    // A file read in two halves at once comes out whole, in order, whatever its size,
    // whether the second half's own handle opens, and where the file grew or shrank
    // since its size was taken; the steps never fall.
    void halvesReadTheWholeFile_data() {
        QTest::addColumn<qsizetype>("actual");
        QTest::addColumn<qint64>("sizeGiven");
        QTest::addColumn<bool>("secondOpens");
        QTest::newRow("two bytes") << qsizetype(2) << qint64(2) << true;
        QTest::newRow("odd size") << qsizetype(4097) << qint64(4097) << true;
        QTest::newRow("several pieces") << qsizetype(3 << 20) + 5 << qint64(3 << 20) + 5 << true;
        QTest::newRow("second handle fails") << qsizetype(100003) << qint64(100003) << false;
        // 40002 bytes lie past the size given; they must arrive too, though the steps stop at
        // 60001.
        QTest::newRow("grew") << qsizetype(100003) << qint64(60001) << true;
        // With 150 given the middle is at 75: a file of 100 bytes ends in the second half, one of
        // 50 in the first.
        QTest::newRow("shrank into the second half") << qsizetype(100) << qint64(150) << true;
        QTest::newRow("shrank into the first half") << qsizetype(50) << qint64(150) << true;
    }
    void halvesReadTheWholeFile() {
        QFETCH(qsizetype, actual);
        QFETCH(qint64, sizeGiven);
        QFETCH(bool, secondOpens);
        QByteArray content(actual, Qt::Uninitialized);
        // The term i / 251 breaks the 26-byte cycle of i * 7, so misplaced pieces show: one 4096
        // bytes off differs by 10 or 11 letters in each place.
        for (qsizetype i = 0; i < actual; ++i)
            content[i] = char('a' + (i * 7 + i / 251) % 26);
        const QString path = dir.filePath(u"halves.vmd"_s);
        {
            // This scope closes the file, so all bytes are on disk before it is opened for
            // reading.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), actual);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
        std::vector<Step> steps;
        QByteArray bytes;
        const auto result = tablefile::parts::readFileBytes(
            file, secondOpens ? path : dir.filePath(u"no/such/file.vmd"_s), sizeGiven, bytes,
            [&](qint64 d, qint64 t) {
                steps.push_back({d, t});
            },
            2);
        QVERIFY2(result, qPrintable(result.error));
        QCOMPARE(bytes, content);
        QVERIFY(!steps.empty());
        for (size_t k = 0; k < steps.size(); ++k) {
            // Reading accounts for at most half of the total: a file of 100 bytes given as 150
            // ends at 100 of 300.
            QCOMPARE(steps[k].total, 2 * sizeGiven);
            QVERIFY(k == 0 || steps[k].done >= steps[k - 1].done);
        }
        QCOMPARE(steps.back().done, std::min<qint64>(actual, sizeGiven));
    }

    // A failed read or save never reports itself complete.
    void failuresDoNotReachTheTotal_data() {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("path");
        QTest::newRow("read, empty file") << false << u"empty.vmd"_s;
        QTest::newRow("read, missing file") << false << u"missing.vmd"_s;
        QTest::newRow("save, missing folder") << true << u"no/such/folder/t.vmd"_s;
    }
    void failuresDoNotReachTheTotal() {
        QFETCH(bool, save);
        QFETCH(QString, path);
        QFile empty(dir.filePath(u"empty.vmd"_s));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        bool complete = false;
        // A report of 0 out of 0 counts as complete here, so reading the empty file must not send
        // one.
        const tablefile::Progress progress = [&](qint64 d, qint64 t) {
            complete = complete || d == t;
        };
        // The table has content, so the save row fails for its missing folder and not for want of
        // data.
        velmora::Table table;
        table.addColumn(u"A"_s);
        table.addEntry(u"x"_s);
        const auto result = save ? tablefile::save(table, dir.filePath(path), progress)
                                 : tablefile::read(dir.filePath(path), table, progress);
        QVERIFY(!result);
        QVERIFY(!complete);
    }

private:
    // Lives as long as the test object, so all tests share its files; the folder is deleted with
    // it.
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestTableFileProgress)
#include "tst_tablefileprogress.moc"
