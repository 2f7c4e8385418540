#include "filebytes.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "table/recoverycopy.h"
#include "table/tablefile.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::MainWindow;
using velmora::RecoveryCopy;

namespace {

enum { Restore, Discard };
enum { Save, DontSave, Cancel };

QAction *action(const MainWindow &window, const QString &name) {
    return window.findChild<QAction *>(name);
}

// A program folder and a recovery folder of their own.
struct Fixture {
    QTemporaryDir dir;
    ScriptedPrompts prompts;

    QString path(const QString &name) const { return dir.filePath(name); }
    QString recovery() const { return dir.filePath(u"recovery"_s); }
    QString copy(const QString &stem) const { return recovery() + u'/' + stem; }

    std::unique_ptr<MainWindow> start() {
        auto window = std::make_unique<MainWindow>(dir.path(), prompts);
        window->keepRecoveryCopies(recovery());
        window->recoveryCopy()->setIntervalMs(0);
        return window;
    }
    // A copy that a program which ended left behind.
    void leaveCopy(const QString &stem, const QByteArray &table, const QString &origin) {
        QVERIFY(QDir().mkpath(recovery()));
        QVERIFY(filebytes::write(copy(stem + u".vmd"_s), table));
        QVERIFY(filebytes::write(copy(stem + u".origin"_s), origin.toUtf8()));
    }
    QStringList files() const {
        return QDir(recovery()).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
};

void addColumn(MainWindow &window, ScriptedPrompts &prompts, const QString &title) {
    prompts.inputAnswers = {title};
    action(window, u"newcolumn"_s)->trigger();
}

// Waits for the copy under way, if any, and the next one.
bool waitForCopy(MainWindow &window) {
    QSignalSpy written(window.recoveryCopy(), &RecoveryCopy::written);
    return written.wait(5000) && written.last().at(0).toBool();
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void copyFollowsChangesAndGoesWhenSettled();
    void leftBehindCopyIsOffered_data();
    void leftBehindCopyIsOffered();
    void restoredCsvTableSavesAsCsv_data();
    void restoredCsvTableSavesAsCsv();
    void unreadableCopyIsKeptAside();
    void copyOfARunningProgramIsLeftAlone();
    void killedProgramIsRestoredAtTheNextStart();
};

void TestRecovery::copyFollowsChangesAndGoesWhenSettled() {
    Fixture f;
    auto window = f.start();
    const QString own = window->recoveryCopy()->tablePath();
    QVERIFY(!QFile::exists(own));

    addColumn(*window, f.prompts, u"City"_s);
    QVERIFY(waitForCopy(*window));
    const velmora::Table &table = window->listView()->tableModel()->table();
    QCOMPARE(filebytes::read(own), velmora::tablefile::toBytes(table));

    // Undone back to the clean point: nothing left to recover.
    action(*window, u"undo"_s)->trigger();
    QVERIFY(!QFile::exists(own));
    action(*window, u"redo"_s)->trigger();
    QVERIFY(waitForCopy(*window));

    // Saved: the copy goes, and names the saved file once changed again.
    f.prompts.fileAnswers = {f.path(u"t.vmd"_s)};
    action(*window, u"savetable"_s)->trigger();
    QVERIFY(!QFile::exists(own));
    addColumn(*window, f.prompts, u"Zip"_s);
    QVERIFY(waitForCopy(*window));
    QCOMPARE(filebytes::read(own.chopped(4) + u".origin"_s), f.path(u"t.vmd"_s).toUtf8());

    // Let go: the copy goes with the changes.
    f.prompts.choiceAnswers = {DontSave};
    f.prompts.messageAnswers = {velmora::msgbox::resultYes};
    action(*window, u"newtable"_s)->trigger();
    QVERIFY(!QFile::exists(own));

    // Ending with changes keeps the copy (a crash looks the same to the next start);
    // the lock goes with the program.
    addColumn(*window, f.prompts, u"Note"_s);
    QVERIFY(waitForCopy(*window));
    window.reset();
    QVERIFY(QFile::exists(own));
    QVERIFY(!QFile::exists(own.chopped(4) + u".lock"_s));
}

void TestRecovery::leftBehindCopyIsOffered_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("origin");
    QTest::newRow("restore, with a file") << int(Restore) << u"mine.vmd"_s;
    QTest::newRow("restore, without a file") << int(Restore) << QString();
    QTest::newRow("discard") << int(Discard) << u"mine.vmd"_s;
}

void TestRecovery::leftBehindCopyIsOffered() {
    QFETCH(int, answer);
    QFETCH(QString, origin);
    Fixture f;
    const QString belongsTo = origin.isEmpty() ? QString() : f.path(origin);
    const QByteArray table = "Name\tCity\t\r\nAnn\tRome\t\r\n";
    f.leaveCopy(u"4000001"_s, table, belongsTo);
    f.prompts.choiceAnswers = {answer};
    auto window = f.start();

    const QList<ScriptedPrompts::Asked> asked = f.prompts.choices();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].text, u"Velmora ended without saving changes to %1. Restore them?"_s.arg(
                                origin.isEmpty() ? u"Table1.vmd"_s : origin));
    QCOMPARE(asked[0].filters, (QStringList{u"Restore"_s, u"Discard"_s}));
    QVERIFY(!QFile::exists(f.copy(u"4000001.vmd"_s)));
    const velmora::Table &t = window->listView()->tableModel()->table();
    if (answer == Discard) {
        QCOMPARE(t.columnCount(), 0);
        QVERIFY(!window->isWindowModified());
        QCOMPARE(f.files(), QStringList{u"%1.lock"_s.arg(QCoreApplication::applicationPid())});
        return;
    }
    QCOMPARE(velmora::tablefile::toBytes(t), table);
    QVERIFY(window->isWindowModified());
    QVERIFY(!action(*window, u"undo"_s)->isEnabled());
    // The copy is now this program's own, until the table is saved.
    QCOMPARE(filebytes::read(window->recoveryCopy()->tablePath()), table);

    // Save writes to the file it belongs to, or asks for one.
    f.prompts.fileAnswers = {f.path(u"asked.vmd"_s)};
    action(*window, u"savetable"_s)->trigger();
    QCOMPARE(filebytes::read(origin.isEmpty() ? f.path(u"asked.vmd"_s) : belongsTo), table);
    QCOMPARE(f.prompts.ofKind(ScriptedPrompts::Asked::SaveFile).size(), origin.isEmpty() ? 1 : 0);
    QVERIFY(!window->isWindowModified());
    QVERIFY(!QFile::exists(window->recoveryCopy()->tablePath()));
}

// The copy is a table file; the table of a CSV file goes back into it as CSV, in the
// form the file has (or with commas where it is gone), never as a table file.
void TestRecovery::restoredCsvTableSavesAsCsv_data() {
    QTest::addColumn<QByteArray>("file"); // the CSV file as it stands; empty: gone
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("semicolons, LF") << "Name;City\nOld;Oslo\n"_ba
                                    << "Name;City\nAnn;Rome\n"_ba;
    QTest::newRow("file gone") << QByteArray() << "Name,City\r\nAnn,Rome\r\n"_ba;
}

void TestRecovery::restoredCsvTableSavesAsCsv() {
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    Fixture f;
    const QString csv = f.path(u"list.csv"_s);
    if (!file.isEmpty())
        QVERIFY(filebytes::write(csv, file));
    f.leaveCopy(u"4000002"_s, "Name\tCity\t\r\nAnn\tRome\t\r\n", csv);
    f.prompts.choiceAnswers = {Restore};
    auto window = f.start();
    action(*window, u"savetable"_s)->trigger();
    QVERIFY(f.prompts.messages().isEmpty());
    QCOMPARE(filebytes::read(csv), saved);
}

void TestRecovery::unreadableCopyIsKeptAside() {
    Fixture f;
    f.leaveCopy(u"4000002"_s, {}, f.path(u"big.vmd"_s));
    // Larger than this machine opens: refused before a byte is read.
    QFile big(f.copy(u"4000002.vmd"_s));
    QVERIFY(big.resize(velmora::tablefile::readLimitBytes() + 1));
    f.prompts.choiceAnswers = {Restore};
    auto window = f.start();

    const QList<ScriptedPrompts::Asked> messages = f.prompts.messages();
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages[0].text.startsWith(u"The recovery copy "_s + f.copy(u"4000002.vmd"_s) +
                                         u" cannot be read. It is kept as "_s),
             qPrintable(messages[0].text));
    QCOMPARE(messages[0].flags, velmora::msgbox::failure);
    QVERIFY(!QFile::exists(f.copy(u"4000002.vmd"_s)));
    const QStringList kept = f.files().filter(u"4000002.vmd.unreadable-"_s);
    QCOMPARE(kept.size(), 2); // the copy and the path it belongs to
    QVERIFY(messages[0].text.contains(kept[0]));
    QVERIFY(!window->isWindowModified());
    QCOMPARE(window->listView()->tableModel()->table().columnCount(), 0);

    // Kept aside, it is not offered again.
    window.reset();
    f.prompts.asked.clear();
    window = f.start();
    QVERIFY(f.prompts.choices().isEmpty());
}

void TestRecovery::copyOfARunningProgramIsLeftAlone() {
    Fixture f;
    f.leaveCopy(u"4000003"_s, "A\t\r\n", QString());
    // A program that ended without a copy left only its lock: it goes.
    QVERIFY(filebytes::write(f.copy(u"4000004.lock"_s),
                             "4000004\nvelmora\n" + QSysInfo::machineHostName().toUtf8() + '\n'));
    // Another program holds the copy's lock: it is alive and keeps its own copy.
    QLockFile other(f.copy(u"4000003.lock"_s));
    QVERIFY(other.tryLock(0));
    auto window = f.start();
    QVERIFY(f.prompts.choices().isEmpty());
    QVERIFY(QFile::exists(f.copy(u"4000003.vmd"_s)));
    QVERIFY(QFile::exists(f.copy(u"4000003.lock"_s)));
    QVERIFY(!QFile::exists(f.copy(u"4000004.lock"_s)));
    other.unlock();
}

void TestRecovery::killedProgramIsRestoredAtTheNextStart() {
    // The program's data folder is a temporary one: nothing of the user's is touched.
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    env.insert(u"HOME"_s, home.path());
    env.insert(u"XDG_DATA_HOME"_s, home.filePath(u"data"_s));
    const QString helper = QCoreApplication::applicationDirPath() + u"/recoveryhelper"_s;

    QProcess changer;
    changer.setProcessEnvironment(env);
    changer.start(helper, {u"change"_s, home.path()});
    QVERIFY(changer.waitForStarted());
    QVERIFY(changer.waitForReadyRead(20000));
    QCOMPARE(changer.readLine().trimmed(), "written"_ba);
    changer.kill(); // SIGKILL: no handler runs
    QVERIFY(changer.waitForFinished());
    QCOMPARE(changer.exitStatus(), QProcess::CrashExit);

    QProcess restorer;
    restorer.setProcessEnvironment(env);
    restorer.start(helper, {u"restore"_s, home.path()});
    QVERIFY(restorer.waitForFinished(20000));
    QCOMPARE(restorer.exitCode(), 0);
    const QList<QByteArray> lines = restorer.readAllStandardOutput().split('\n');
    QCOMPARE(lines.value(0), "asked 1"_ba);
    QCOMPARE(lines.value(1), "changed 1"_ba);
    QCOMPARE(lines.value(2), QDir::toNativeSeparators(home.filePath(u"t.vmd"_s)).toUtf8());
    QCOMPARE(lines.value(3), "Name\\tCity\\t\\r\\nAnn\\tRome\\t\\r\\n"_ba);
}

QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
