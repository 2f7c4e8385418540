/*
 * Opens and saves tables through a worker with a progress dialog and checks that the outcome
 * matches the direct path. A Fixture, new for each row or test, joins a model, a view, scripted
 * prompts and an event filter that counts dialogs. Tests pass everyFileToWorker to force the
 * dialog, or leave the settings out to go without it. They then compare the model, the files on
 * disk and the recorded prompts.
 */
#include "scriptedprompts.h"

#include "settings/fixedtexts.h"
#include "table/tablefile.h"
#include "table/tableio.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QApplication>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Counts the progress dialogs shown and whether each was full when it went.
class DialogWatch : public QObject {
public:
    int shown = 0;
    int fullAtHide = 0;
    QStringList labels; // what each dialog said it was doing

    // Installed on the application object, the filter sees events for every object in the main
    // thread, so the dialogs need not be known beforehand. The QApplication must already exist.
    DialogWatch() { qApp->installEventFilter(this); }
    ~DialogWatch() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
            // The label is taken at the moment of showing. A dialog hidden short of its maximum
            // raises shown but not fullAtHide, which is why tests compare both counters.
            if (event->type() == QEvent::Show) {
                ++shown;
                labels.append(dialog->labelText());
            } else if (event->type() == QEvent::Hide && dialog->value() == dialog->maximum())
                ++fullAtHide;
        }
        // False passes the event on, so watching does not change how the dialog behaves.
        return false;
    }
};

// Members are destroyed in reverse order: the event filter goes first, and the view goes before
// the model it points to. Keep model declared ahead of view.
struct Fixture {
    QTemporaryDir dir;
    velmora::TableModel model;
    velmora::TableView view;
    ScriptedPrompts prompts;
    DialogWatch dialogs;

    Fixture() { view.setTableModel(&model); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // A failed check ends this helper and marks the test as failed, but the calling test carries
    // on. Closing the file when f goes out of scope flushes the bytes to disk.
    void writeFile(const QString &name, const QByteArray &bytes) const {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }

    // A file that cannot be opened gives an empty array, the same as an empty file.
    QByteArray readFile(const QString &name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Columns and entries with accented, non-Latin and missing fields.
    void fill() {
        for (const QString &title : {u"Name"_s, u"City"_s, u"Note"_s})
            model.addColumn(title);
        // Every seventh entry from 0 on (0, 7, 14 and so on up to 497) gets a null note, 72 of the
        // 500; the others get a Cyrillic letter, which Windows-1252 cannot hold.
        for (int i = 0; i < 500; ++i)
            model.addEntry(
                {u"entry %1"_s.arg(i), u"Z\u00fcrich"_s, i % 7 ? u"\u0416"_s : QString()});
    }
};

// Sends everything through the worker, and puts the threshold back afterwards.
// Sends every file, however small, to the worker behind the progress dialog.
const velmora::FileIoSettings everyFileToWorker{.workerThresholdBytes = -1, .wrapSaveDevice = {}};

void verifyOneFailure(const ScriptedPrompts &prompts) {
    const QList<ScriptedPrompts::Asked> messages = prompts.messages();
    // Comes first because a mismatch returns here, before messages[0] is touched on an empty list.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].flags, velmora::msgbox::failure);
    QCOMPARE(messages[0].title, velmora::fixedtexts::programTitle.toString());
}

} // namespace

class TestLargeFileProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openOnTheWorkerGivesTheSameTable_data();
    void openOnTheWorkerGivesTheSameTable();
    void saveOnTheWorkerGivesTheSameBytes();
    void failureOnTheWorkerShowsOneMessage_data();
    void failureOnTheWorkerShowsOneMessage();
    void smallWorkShowsNoDialog();
    void csvOnTheWorkerReadsAndSavesBackTheSame();
};

void TestLargeFileProgress::openOnTheWorkerGivesTheSameTable_data() {
    QTest::addColumn<QByteArray>("bytes");
    // The byte FC is ü in Windows-1252 and is not valid UTF-8, so the right text depends on the
    // encoding being recognised.
    QTest::newRow("Windows-1252, CR LF") << QByteArray("A\tB\t\r\nZ\xfcrich\t1\t\r\nx\t\t\r\n");
    // EF BB BF is the UTF-8 byte order mark, and C3 BC is ü in that encoding.
    QTest::newRow("UTF-8 with mark, LF") << QByteArray("\xef\xbb\xbfN\t\nZ\xc3\xbcrich\t\ny\t\n");
    // The last line has neither a closing tab nor a line end, and holds a second field under a
    // single column title.
    QTest::newRow("last line without end") << QByteArray("A\t\r\none\t\r\ntwo\tmore");
    QTest::newRow("header only") << QByteArray("A\tB\t\r\n");
}

void TestLargeFileProgress::openOnTheWorkerGivesTheSameTable() {
    QFETCH(QByteArray, bytes);
    Fixture f;
    f.fill(); // replaced by the read
    f.writeFile(u"t.vmd"_s, bytes);
    QVERIFY(velmora::readIntoView(f.view, f.path(u"t.vmd"_s), f.prompts, u"Opening t.vmd..."_s,
                                  everyFileToWorker));
    QCOMPARE(f.dialogs.shown, 1);
    QCOMPARE(f.dialogs.labels, QStringList{u"Opening t.vmd..."_s});
    QCOMPARE(f.dialogs.fullAtHide, 1);
    QVERIFY(f.prompts.asked.isEmpty());

    // The reference is read straight from the file, without view, model or dialog. The test
    // therefore demands that both ways agree and states no expected contents of its own.
    velmora::Table direct;
    QVERIFY(velmora::tablefile::read(f.path(u"t.vmd"_s), direct));
    const velmora::Table &table = f.model.table();
    QCOMPARE(table.columnCount(), direct.columnCount());
    QCOMPARE(table.entryCount(), direct.entryCount());
    // Checks the counts the model reports to views, which must have followed the replaced table.
    QCOMPARE(f.model.rowCount(), int(direct.entryCount()));
    QCOMPARE(f.model.columnCount(), direct.columnCount());
    // Serialising both tables compares every written title and field at once.
    QCOMPARE(velmora::tablefile::toBytes(table), velmora::tablefile::toBytes(direct));
}

void TestLargeFileProgress::saveOnTheWorkerGivesTheSameBytes() {
    Fixture f;
    f.fill();
    QVERIFY(velmora::writeFromView(f.view, f.path(u"worker.vmd"_s), f.prompts,
                                   u"Saving worker.vmd..."_s, everyFileToWorker));
    QCOMPARE(f.dialogs.shown, 1);
    QCOMPARE(f.dialogs.labels, QStringList{u"Saving worker.vmd..."_s});
    QCOMPARE(f.dialogs.fullAtHide, 1);
    // Without settings the same table is saved directly; the dialog count staying at 1 proves that
    // no second dialog appeared.
    QVERIFY(velmora::writeFromView(f.view, f.path(u"direct.vmd"_s), f.prompts));
    QCOMPARE(f.dialogs.shown, 1);
    QVERIFY(f.prompts.asked.isEmpty());
    const QByteArray direct = f.readFile(u"direct.vmd"_s);
    // Guards the next comparison: two missing files would both read as empty and count as equal.
    // 500 entries of more than 10 bytes each must exceed 5000 bytes.
    QVERIFY(direct.size() > 500 * 10);
    QCOMPARE(f.readFile(u"worker.vmd"_s), direct);
    QCOMPARE(f.model.table().entryCount(), 500);
}

// Reads and saves that fail behind the dialog: one message, after it; a failed read
// leaves what came before the failure (here nothing), a failed save the table.
void TestLargeFileProgress::failureOnTheWorkerShowsOneMessage_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("open, empty file") << false << u"empty.vmd"_s << u"Input past end of file"_s;
    QTest::newRow("open, missing file") << false << u"missing.vmd"_s << u"File not found"_s;
    QTest::newRow("save, missing folder") << true << u"no/such/t.vmd"_s << u"Path not found"_s;
}

void TestLargeFileProgress::failureOnTheWorkerShowsOneMessage() {
    QFETCH(bool, save);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    Fixture f;
    f.fill();
    // Even zero bytes lie above the threshold of -1, so this file also goes behind the dialog.
    f.writeFile(u"empty.vmd"_s, QByteArray());
    // Taken before the failing call, to prove that a failed save leaves the table as it was.
    const QByteArray before = velmora::tablefile::toBytes(f.model.table());
    const velmora::FileResult result =
        save ? velmora::writeFromView(f.view, f.path(name), f.prompts, {}, everyFileToWorker)
             : velmora::readIntoView(f.view, f.path(name), f.prompts, {}, everyFileToWorker);
    QVERIFY(!result);
    QCOMPARE(f.dialogs.shown, 1);
    verifyOneFailure(f.prompts);
    // Compares the beginning of the text, since more may follow the reason; the full text is
    // printed on failure.
    QVERIFY2(f.prompts.messages()[0].text.startsWith(reason),
             qPrintable(f.prompts.messages()[0].text));
    if (save) {
        QCOMPARE(velmora::tablefile::toBytes(f.model.table()), before);
    } else {
        // The three columns and 500 entries from fill must be gone after a failed read, not left
        // standing as if they came from the file.
        QCOMPARE(f.model.table().columnCount(), 0);
        QCOMPARE(f.model.rowCount(), 0);
    }
}

void TestLargeFileProgress::smallWorkShowsNoDialog() {
    Fixture f;
    f.fill();
    QVERIFY(velmora::writeFromView(f.view, f.path(u"t.vmd"_s), f.prompts));
    QVERIFY(velmora::readIntoView(f.view, f.path(u"t.vmd"_s), f.prompts));
    // Reading back into the filled view must replace its entries; appending would give 1000.
    QCOMPARE(f.model.table().entryCount(), 500);
    QCOMPARE(f.dialogs.shown, 0);
}

// A CSV file takes the same worker and dialog, and comes back as it was.
void TestLargeFileProgress::csvOnTheWorkerReadsAndSavesBackTheSame() {
    Fixture f;
    // Covers the quoting rules: "a;b" keeps its separator inside one field, the doubled quotes
    // stand for say "hi", and the closing semicolon leaves an empty second field. FC is ü in
    // Windows-1252.
    const QByteArray bytes = "Name;Note\r\nZ\xfcrich;\"a;b\"\r\n\"say \"\"hi\"\"\";\r\n"_ba;
    f.writeFile(u"t.csv"_s, bytes);
    QVERIFY(velmora::readIntoView(f.view, f.path(u"t.csv"_s), f.prompts, {}, everyFileToWorker));
    QCOMPARE(f.model.table().columnCount(), 2);
    QCOMPARE(f.model.rowCount(), 2);
    QCOMPARE(f.model.table().text(0, 0), u"Z\u00fcrich"_s);
    QVERIFY(
        velmora::writeFromView(f.view, f.path(u"back.csv"_s), f.prompts, {}, everyFileToWorker));
    // One dialog for the read and one for the save.
    QCOMPARE(f.dialogs.shown, 2);
    QCOMPARE(f.dialogs.fullAtHide, 2);
    QVERIFY(f.prompts.asked.isEmpty());
    // Byte equality means the save must choose the same separator, quoting, line ends and encoding
    // as the original.
    QCOMPARE(f.readFile(u"back.csv"_s), bytes);
}

QTEST_MAIN(TestLargeFileProgress)
#include "tst_largefileprogress.moc"
