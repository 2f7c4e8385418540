/*
 * Checks when a table counts as changed, and what a command that would drop the changes does about
 * it. Each test builds a window over a temporary folder and queues the answers to its dialogs
 * beforehand. It then triggers actions, keys, drops or closes, and compares the table, the files
 * on disk and the prompts that were recorded. The order matters: an answer has to be queued before
 * the command that asks for it, since the command runs through its dialogs before the trigger
 * returns.
 */
#include "filebytes.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "editing/columntypemenu.h"
#include "editing/editcommands.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace Qt::StringLiterals;
using velmora::MainWindow;

namespace {

// The values are the positions of the buttons in the question, which lists Save, Don't save,
// Cancel, so the order here has to follow that list.
enum Answer { Save, DontSave, Cancel };

QAction *action(const MainWindow &window, const QString &name) {
    return window.findChild<QAction *>(name);
}

// A window over a program folder of its own, holding one saved table, other.vmd.
struct Fixture {
    // Members are destroyed in reverse order, so the window goes first, while the prompts it asks
    // and the folder it works in still exist.
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;

    Fixture() {
        // In a table file each field ends with a tab and each line with CR LF; the first line
        // holds the titles. This one has a column Name and a single entry, Zed.
        filebytes::write(path(u"other.vmd"_s), "Name\t\r\nZed\t\r\n");
        window = std::make_unique<MainWindow>(dir.path(), prompts);
    }
    QString path(const QString &name) const { return dir.filePath(name); }
    const velmora::Table &table() const { return window->listView()->tableModel()->table(); }

    // A change as the user makes it: Add column, titled "City".
    void addColumn() {
        prompts.inputAnswers = {u"City"_s};
        action(*window, u"newcolumn"_s)->trigger();
    }
    void drop(const QString &file) {
        // The events keep only a pointer to this data. sendEvent delivers each one before it
        // returns, so data on the stack lives long enough for both.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &drop);
    }
};

} // namespace

class TestUnsaved : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanPointFollowsSavesUndoAndRedo();
    void undoAndRedoFromTheMenuAndTheKeys();
    // Qt Test calls the _data slot first, then runs the slot of the same name once for each row it
    // added, with a fresh fixture each time.
    void droppingCommandsAsk_data();
    void droppingCommandsAsk();
    void saveGoesToTheTablesFile();
    void confirmingWithoutAChangeIsNoStep();
};

// Follows one history through saves: the table is unmodified exactly where the history stands at
// the last successful save, whether undo or redo led there.
void TestUnsaved::cleanPointFollowsSavesUndoAndRedo() {
    Fixture f;
    MainWindow &window = *f.window;
    QVERIFY(!window.isWindowModified());
    f.addColumn();
    QVERIFY(window.isWindowModified());

    f.prompts.fileAnswers = {f.path(u"t.vmd"_s)};
    action(window, u"savetable"_s)->trigger();
    QVERIFY(!window.isWindowModified());
    // One column and no entries: the file is just its title line.
    QCOMPARE(filebytes::read(f.path(u"t.vmd"_s)), QByteArray("City\t\r\n"));

    // Undo past the save is a change; redo comes back to what was saved.
    action(window, u"undo"_s)->trigger();
    QVERIFY(window.isWindowModified());
    QCOMPARE(f.table().columnCount(), 0);
    action(window, u"redo"_s)->trigger();
    QVERIFY(!window.isWindowModified());

    // A save after an undo moves the clean point there.
    action(window, u"undo"_s)->trigger();
    // The table has had its file since the first save, so no further file answer is queued. It is
    // written without columns, which makes the undone state the clean one and the redo below a
    // change.
    action(window, u"savetable"_s)->trigger();
    QVERIFY(!window.isWindowModified());
    action(window, u"redo"_s)->trigger();
    QVERIFY(window.isWindowModified());

    // A failed save leaves the table changed.
    QVERIFY(QFile::remove(f.path(u"t.vmd"_s)));
    // The folder can only be made once the file of that name is gone, hence the removal before it.
    QVERIFY(QDir().mkpath(f.path(u"t.vmd"_s))); // a folder where the file should go
    action(window, u"savetable"_s)->trigger();
    QVERIFY(window.isWindowModified());
    // The list covers the whole test so far, so this also shows that the earlier saves raised no
    // message.
    QCOMPARE(f.prompts.messages().size(), 1);

    // Opening a file is a fresh start: nothing to undo, nothing changed.
    f.prompts.choiceAnswers = {DontSave};
    // The failed save left the table changed, so opening asks about the changes before it asks for
    // a file.
    f.prompts.fileAnswers = {f.path(u"other.vmd"_s)};
    action(window, u"opentable"_s)->trigger();
    QVERIFY(!window.isWindowModified());
    QVERIFY(!action(window, u"undo"_s)->isEnabled());
    QVERIFY(!action(window, u"redo"_s)->isEnabled());
}

void TestUnsaved::undoAndRedoFromTheMenuAndTheKeys() {
    Fixture f;
    MainWindow &window = *f.window;
    QAction *undo = action(window, u"undo"_s);
    QAction *redo = action(window, u"redo"_s);
    QCOMPARE(undo->text(), u"Undo"_s);
    QVERIFY(!undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    f.addColumn();
    window.show();
    window.activateWindow();
    // Shortcuts reach their actions only in the active window, so the key clicks below have to
    // wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.listView()->setFocus();
    QCOMPARE(undo->text(), u"Undo add column"_s);
    QVERIFY(undo->isEnabled());
    QVERIFY(!redo->isEnabled());

    QTest::keyClick(window.listView(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.table().columnCount(), 0);
    QCOMPARE(redo->text(), u"Redo add column"_s);
    // With its only step undone, the undo action is disabled and its text falls back to the bare
    // word.
    QVERIFY(!undo->isEnabled());
    QCOMPARE(undo->text(), u"Undo"_s);
    QTest::keyClick(window.listView(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(f.table().columnCount(), 1);
    QTest::keyClick(window.listView(), Qt::Key_Z, Qt::ControlModifier);
    // Ctrl+Shift+Z is a second key for redo: the columns go from 1 to 0 with the undo above and
    // back to 1 here.
    QTest::keyClick(window.listView(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.table().columnCount(), 1);

    // A column click is one step, undone to the order before it.
    f.window->listView()->tableModel()->addEntry({u"b"_s});
    f.window->listView()->tableModel()->addEntry({u"a"_s});
    f.window->listView()->tableModel()->addEntry({u"c"_s});
    window.editCommands().columnClicked(0);
    QCOMPARE(undo->text(), u"Undo sort"_s);
    QCOMPARE(f.table().text(1, 0), u"b"_s); // a, b, c either way up
    undo->trigger();
    // Back to b, a, c, which is neither sorted order: ascending would start a, b and descending c,
    // b.
    QCOMPARE(f.table().text(0, 0), u"b"_s);
    QCOMPARE(f.table().text(1, 0), u"a"_s);
}

// Crosses five commands with six courses of the question, 30 rows in all. An answer of -1 means
// that no question is expected, so none is queued.
void TestUnsaved::droppingCommandsAsk_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("savedAs"); // the save dialog's answer: empty cancels it
    QTest::addColumn<bool>("goesOn");

    const QString saved = u"saved.vmd"_s;
    const QString folder = u"nofolder/saved.vmd"_s; // cannot be written
    for (const char *command : {"newtable", "opentable", "drop", "close box", "closebtn"}) {
        // Returns the new row by reference with the command already filled in, so each line below
        // streams only the remaining four columns.
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::addRow("%s, %s", command, name) << QString::fromLatin1(command);
        };
        row("unchanged") << false << -1 << QString() << true;
        row("save") << true << int(Save) << saved << true;
        row("save fails") << true << int(Save) << folder << false;
        row("save dialog cancelled") << true << int(Save) << QString() << false;
        row("don't save") << true << int(DontSave) << QString() << true;
        row("cancel") << true << int(Cancel) << QString() << false;
    }
}

void TestUnsaved::droppingCommandsAsk() {
    QFETCH(QString, command);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(QString, savedAs);
    QFETCH(bool, goesOn);

    Fixture f;
    MainWindow &window = *f.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (changed)
        f.addColumn();
    ScriptedPrompts &p = f.prompts;
    // Forgets the title prompt of Add column, so that the first prompt on record is one the
    // command under test caused.
    p.asked.clear();
    if (answer >= 0)
        p.choiceAnswers = {answer};
    // File answers are used in the order the dialogs come: the save dialog first, then the one of
    // opentable. For "opentable, save" the queue is saved.vmd, other.vmd.
    if (answer == Save)
        p.fileAnswers.append(savedAs.isEmpty() ? QString() : f.path(savedAs));
    if (command == u"opentable")
        p.fileAnswers.append(f.path(u"other.vmd"_s));
    if (command == u"newtable")
        p.messageAnswers.append(velmora::msgbox::resultYes);

    if (command == u"drop")
        f.drop(f.path(u"other.vmd"_s));
    else if (command == u"close box")
        window.close();
    else
        action(window, command)->trigger();

    // The question comes first, only for a changed table, naming its file.
    const QList<ScriptedPrompts::Asked> choices = p.choices();
    QCOMPARE(choices.size(), changed ? 1 : 0);
    if (changed) {
        QCOMPARE(p.asked.first().kind, ScriptedPrompts::Asked::Choice);
        QCOMPARE(choices[0].text, u"Save changes to Table1.vmd?"_s);
        QCOMPARE(choices[0].filters, (QStringList{u"Save"_s, u"Don't save"_s, u"Cancel"_s}));
    }
    const bool wasSaved = answer == Save && savedAs == u"saved.vmd"_s;
    // Where nothing was saved, the file is missing and reads as empty bytes.
    QCOMPARE(filebytes::read(f.path(u"saved.vmd"_s)), wasSaved ? "City\t\r\n"_ba : QByteArray());

    const bool closes = command == u"close box" || command == u"closebtn";
    if (!goesOn) {
        // Nothing dropped: the table and its change are still there.
        QVERIFY(window.isVisible());
        QCOMPARE(f.table().columnCount(), 1);
        QVERIFY(window.isWindowModified());
        // The one message allowed is that of the failed save. New table's own question would add
        // another, so the count also shows that the command stopped before it.
        if (command == u"newtable")
            QCOMPARE(p.messages().size(), answer == Save && !savedAs.isEmpty() ? 1 : 0);
        // The close box stores config.ini and closebtn does not, so a refused closebtn must leave
        // nothing behind that keeps a later close box from storing it.
        if (closes) {
            // A later close box still stores the settings.
            p.choiceAnswers = {DontSave};
            window.close();
            QVERIFY(!window.isVisible());
            QVERIFY(QFile::exists(f.path(u"config.ini"_s)));
        }
        return;
    }
    if (closes) {
        QVERIFY(!window.isVisible());
        // Both ways hide the window; only the close box leaves the settings file.
        QCOMPARE(QFile::exists(f.path(u"config.ini"_s)), command == u"close box");
        return;
    }
    QVERIFY(!window.isWindowModified());
    if (command == u"newtable") {
        // New table's own question follows.
        QCOMPARE(p.messages().size(), 1);
        QCOMPARE(p.messages()[0].text, u"Are you sure you want to start a new table?"_s);
        QCOMPARE(window.panelText(4), u"Table1.vmd"_s);
    } else {
        QCOMPARE(window.panelText(4), u"other.vmd"_s);
        QCOMPARE(f.table().text(0, 0), u"Zed"_s);
    }
}

void TestUnsaved::saveGoesToTheTablesFile() {
    // A table with a file saves there without a dialog, then the command goes on.
    Fixture f;
    MainWindow &window = *f.window;
    f.prompts.fileAnswers = {f.path(u"other.vmd"_s)};
    action(window, u"opentable"_s)->trigger();
    f.addColumn();
    f.prompts.asked.clear();
    f.prompts.choiceAnswers = {Save};
    f.prompts.messageAnswers = {velmora::msgbox::resultYes};
    action(window, u"newtable"_s)->trigger();
    QCOMPARE(f.prompts.choices()[0].text, u"Save changes to other.vmd?"_s);
    QCOMPARE(f.prompts.ofKind(ScriptedPrompts::Asked::SaveFile).size(), 0);
    // Zed was entered before the column City existed, so its line gains an empty field: two tabs
    // in a row.
    QCOMPARE(filebytes::read(f.path(u"other.vmd"_s)), "Name\tCity\t\r\nZed\t\t\r\n"_ba);
    // The entry is gone from the window, so New table did go on after the save.
    QCOMPARE(f.table().entryCount(), 0);
}

void TestUnsaved::confirmingWithoutAChangeIsNoStep() {
    Fixture f;
    MainWindow &window = *f.window;
    velmora::TableModel &model = *window.listView()->tableModel();
    model.addColumn(u"Name"_s);
    model.addEntry({u"1"_s});
    model.addEntry({u"2"_s});
    // Changes made directly on the model, as above, add no steps: the count is still 0 at the
    // first check below.
    const QUndoStack &history = model.history();

    // Edit column title, confirmed with the title the column has, then with another.
    QString typed;
    // Stands in for the user in every title dialog. It captures the text by reference, so each run
    // types what the variable holds at that moment; the first button found has to be the one that
    // confirms.
    window.editCommands().setDialogRunner([&typed](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(u"Text1"_s)->setText(typed);
        dialog.findChild<QPushButton *>()->click();
    });
    typed = u"Name"_s;
    window.editCommands().editColumnTitle();
    QCOMPARE(history.count(), 0);
    typed = u"Nom"_s;
    window.editCommands().editColumnTitle();
    QCOMPARE(history.count(), 1);

    // The column's own type again, then another.
    const std::unique_ptr<QMenu> types = velmora::columnTypeMenu(model, 0);
    types->actions()[0]->trigger(); // text, as it is
    QCOMPARE(history.count(), 1);
    types->actions()[1]->trigger(); // number
    QCOMPARE(history.count(), 2);

    // A sort into the order the entries are in already, then the other way.
    window.listView()->setSortOrder(Qt::DescendingOrder); // the next click sorts ascending
    window.editCommands().columnClicked(0);
    // Entries 1, 2 are already ascending, so the click changes nothing and the count stays at 2.
    // The next click sorts them to 2, 1 and adds the third step.
    QCOMPARE(history.count(), 2);
    window.editCommands().columnClicked(0);
    QCOMPARE(history.count(), 3);
    QCOMPARE(model.table().text(0, 0), u"2"_s);
}

// The tests show widgets, so the main function made here has to set up a full QApplication.
QTEST_MAIN(TestUnsaved)
#include "tst_unsaved.moc"
