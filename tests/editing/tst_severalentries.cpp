/*
 * Drives the editing and clipboard commands against a table of six known entries and checks what
 * several selected rows, a filter or an empty selection do to the result. A test fills its own
 * fixture, sets the selection, prepares the answer or dialog handler that the command will need
 * while it runs, and then calls the command. The outcome is read back from the table, the view's
 * selection, the recorded prompts and the undo history, where a history count of 1 shows that a
 * change to many rows is one step. The system clipboard outlives a single fixture, so the
 * clipboard tests write or clear it before they rely on it.
 */
#include "editingfixture.h"

#include "editing/clipboardcommands.h"
#include "editing/editcommands.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Reads the table, not the view's rows, so entries hidden by a filter are in the result too. The
// filter test depends on that to see that b and d survive.
QStringList firstColumn(const Table &table) {
    QStringList out;
    for (qsizetype row = 0; row < table.entryCount(); ++row)
        out.append(table.text(row, 0));
    return out;
}

// Six entries a..f with a number each; the given rows of the view selected as a user
// does with Ctrl+click, the last one clicked holding the current cell.
void fillAndSelect(EditingFixture &f, const QList<int> &rows) {
    f.fill({u"Key"_s, u"No"_s}, {{u"a"_s, u"1"_s},
                                 {u"b"_s, u"2"_s},
                                 {u"c"_s, u"3"_s},
                                 {u"d"_s, u"4"_s},
                                 {u"e"_s, u"5"_s},
                                 {u"f"_s, u"6"_s}});
    // Select without a clearing flag adds each row to the selection, while the current cell moves
    // along. With {1, 4, 2} all three rows end up selected and row 2 is current. An empty list
    // selects nothing.
    for (int row : rows)
        f.view.selectionModel()->setCurrentIndex(
            f.model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TestSeveralEntries : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The default locale holds for the whole process, so it is set once, before the first test,
    // and results do not vary with the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // Delete selected entry asks its one question, then deletes every selected entry as
    // one step; the entry after the first deleted one takes the selection.
    void deleteSelectedEntries_data() {
        QTest::addColumn<QList<int>>("selected"); // empty: Select all entries
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<qsizetype>("selectedAfter");
        // Rows 4 and 1 are e and b, clicked bottom first. The first deleted entry in table order
        // is b at 1; c follows it and has moved up to 1, so 1 is selected afterwards.
        QTest::newRow("two apart") << QList<int>{4, 1} << msgbox::resultYes
                                   << QStringList{u"a"_s, u"c"_s, u"d"_s, u"f"_s} << qsizetype(1);
        // Nothing follows the deleted block here, so the selection falls back to the last
        // remaining entry, c at 2.
        QTest::newRow("three neighbours at the end")
            << QList<int>{3, 4, 5} << msgbox::resultYes << QStringList{u"a"_s, u"b"_s, u"c"_s}
            << qsizetype(2);
        // An emptied table has no entry to select, which shows as -1.
        QTest::newRow("all") << QList<int>{} << msgbox::resultYes << QStringList{} << qsizetype(-1);
        // Refusing leaves both rows as they were; the selected entry reported is 2, the last one
        // clicked, not the topmost.
        QTest::newRow("no") << QList<int>{0, 2} << msgbox::resultNo
                            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}
                            << qsizetype(2);
    }
    void deleteSelectedEntries() {
        QFETCH(QList<int>, selected);
        QFETCH(int, answer);
        QFETCH(QStringList, remaining);
        QFETCH(qsizetype, selectedAfter);
        EditingFixture f;
        fillAndSelect(f, selected);
        EditCommands commands(f.context);
        if (selected.isEmpty())
            commands.selectAllEntries();
        QCOMPARE(f.view.selectedEntries().size(), selected.isEmpty() ? 6 : size_t(selected.size()));
        // Set before the command, because the question is asked and answered inside the call
        // below.
        f.prompts.messageAnswers = {answer};
        commands.deleteSelectedEntry();

        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].text, u"Are you sure you want to delete selected entry?"_s);
        QCOMPARE(f.prompts.asked[0].flags, msgbox::confirmation);
        QCOMPARE(firstColumn(f.table()), remaining);
        QCOMPARE(f.view.selectedEntry(), selectedAfter);
        // After a refusal the history is still empty, so there is no step to undo and the rest
        // does not apply.
        if (answer != msgbox::resultYes) {
            QCOMPARE(f.model.history().count(), 0);
            return;
        }
        QCOMPARE(f.model.history().count(), 1);
        // A single undo has to bring back all deleted rows at their old places, also when they
        // were apart or were the whole table.
        f.model.history().undo();
        QCOMPARE(firstColumn(f.table()),
                 (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
        // The first column alone would not show whether the other fields came back with their
        // entries.
        QCOMPARE(f.table().text(5, 1), u"6"_s);
    }

    // While a filter shows some entries, the rows are those entries: the ones selected
    // go, the hidden ones stay, and the filter stays on.
    void deleteSelectedEntriesThroughAFilter() {
        EditingFixture f;
        fillAndSelect(f, {});
        // The view's rows 0 to 3 now show entries 0, 2, 4 and 5, that is a, c, e and f. The filter
        // is set before the selection because the row numbers used next count shown rows only.
        f.model.setFilter({0, 2, 4, 5});
        for (int row : {1, 3}) // c and f
            f.view.selectionModel()->setCurrentIndex(
                f.model.index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        f.prompts.messageAnswers = {msgbox::resultYes};
        EditCommands(f.context).deleteSelectedEntry();
        QCOMPARE(firstColumn(f.table()), (QStringList{u"a"_s, u"b"_s, u"d"_s, u"e"_s}));
        QVERIFY(f.model.isFiltered());
        QCOMPARE(f.model.rowCount(), 2);
        // Deleting entry 2 moves e from 4 to 3, so the filter's entry numbers must be shifted
        // along with the table. Left as they were, row 1 would point to the wrong entry.
        QCOMPARE(f.model.entryAt(1), qsizetype(3)); // e
        QCOMPARE(f.view.selectedEntry(), qsizetype(3));
    }

    // Edit selected entry, with several selected, edits the one holding the current cell.
    void editWorksOnTheCurrentEntry() {
        EditingFixture f;
        fillAndSelect(f, {1, 4, 2});
        EditCommands commands(f.context);
        QString loaded;
        // The runner gets the dialog while the command is running and copies the field's text out
        // for the check afterwards. If it were not called, the text would stay empty and the
        // comparison would fail.
        commands.setDialogRunner(
            [&](QDialog &d) { loaded = d.findChild<QLineEdit *>(u"Text1"_s)->text(); });
        commands.editSelectedEntry();
        QCOMPARE(loaded, u"c"_s);
    }

    // Insert entry puts a blank entry after the current one (at the end without one), as
    // one step, and opens its first cell for typing.
    void insertEntry_data() {
        QTest::addColumn<int>("current"); // a row of the view, or -1
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<qsizetype>("at");
        QTest::newRow("after the current one") << 1 << false << qsizetype(2);
        QTest::newRow("after the last") << 5 << false << qsizetype(6);
        QTest::newRow("none current: at the end") << -1 << false << qsizetype(6);
        // With the filter {0, 2, 4}, row 1 shows entry 2, so the new entry belongs at 3 in the
        // table. Taking the view's row for the entry number would give 2.
        QTest::newRow("filtered: after the shown entry") << 1 << true << qsizetype(3);
    }
    void insertEntry() {
        QFETCH(int, current);
        QFETCH(bool, filtered);
        QFETCH(qsizetype, at);
        EditingFixture f;
        fillAndSelect(f, {});
        if (filtered)
            f.model.setFilter({0, 2, 4});
        // The command opens a cell editor inside the viewport, so the view is given a size and is
        // on screen before the command runs.
        f.view.resize(400, 300);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // An invalid index clears the current cell, which is the case of no current entry.
        f.view.setCurrentIndex(current < 0 ? QModelIndex() : f.model.index(current, 0));
        EditCommands(f.context).insertEntry();

        QCOMPARE(f.table().entryCount(), qsizetype(7));
        // A blank entry reads back as one empty field, even though the table has two columns.
        QCOMPARE(f.table().fields(at), QStringList{QString()});
        QCOMPARE(f.model.history().count(), 1);
        // This holds for the filtered case as well: the new entry is selected although the filter
        // set above did not list it.
        QCOMPARE(f.view.selectedEntry(), at);
        auto *editor = f.view.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QCOMPARE(f.view.currentIndex().column(), 0);
        editor->setText(u"typed"_s);
        // The pointer turns null when the editor is destroyed. That may happen only once the event
        // loop runs again after Return, hence the retrying check below.
        const QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_VERIFY(open.isNull());
        QCOMPARE(f.table().text(at, 0), u"typed"_s);
        // Undoing the text, then the insertion, gives the table back.
        f.model.history().undo();
        f.model.history().undo();
        QCOMPARE(firstColumn(f.table()),
                 (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
    }

    void addEntrySelectsTheNewEntry() {
        EditingFixture f;
        fillAndSelect(f, {0});
        EditCommands commands(f.context);
        // The button is clicked from within the runner, so the dialog is already answered when
        // addEntry returns.
        commands.setDialogRunner(
            [](QDialog &d) { d.findChild<QPushButton *>(u"Command1"_s)->click(); });
        commands.addEntry();
        QCOMPARE(f.view.selectedEntry(), qsizetype(6));
        // Row 0 was selected before, so this also checks that the new entry replaces the old
        // selection and does not join it.
        QCOMPARE(f.view.selectedEntries(), std::vector<qsizetype>{6});
    }

    // Copy puts the selected entries, in table order, on the clipboard as text and as
    // HTML; with titles the title line comes first; Cut copies and deletes as one step.
    void clipboardCommands_data() {
        QTest::addColumn<int>("command"); // 0 copy, 1 copy with titles, 2 cut
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("remaining");
        const QStringList all = {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s};
        QTest::newRow("copy") << 0 << u"b\t2\nd\t4\n"_s << all;
        QTest::newRow("copy with titles") << 1 << u"Key\tNo\nb\t2\nd\t4\n"_s << all;
        QTest::newRow("cut") << 2 << u"b\t2\nd\t4\n"_s
                             << QStringList{u"a"_s, u"c"_s, u"e"_s, u"f"_s};
    }
    void clipboardCommands() {
        QFETCH(int, command);
        QFETCH(QString, text);
        QFETCH(QStringList, remaining);
        EditingFixture f;
        // Clicked in the order d, b, while the expected text has b first: the table's order
        // counts, not the order of the clicks.
        fillAndSelect(f, {3, 1});
        EditCommands edit(f.context);
        ClipboardCommands clipboard(f.context, edit);
        // Emptied first, so that text left by an earlier data row cannot satisfy the checks.
        QGuiApplication::clipboard()->clear();
        switch (command) {
        case 0:
            clipboard.copy();
            break;
        case 1:
            clipboard.copyWithTitles();
            break;
        default:
            clipboard.cut();
            break;
        }
        const QMimeData *data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->text(), text);
        const QByteArray html = data->data(u"text/html"_s);
        QVERIFY(html.contains("<tr><td>b</td><td>2</td></tr>\n<tr><td>d</td><td>4</td></tr>"));
        QCOMPARE(html.contains("<th>Key</th>"), command == 1);
        QCOMPARE(firstColumn(f.table()), remaining);
        // Unlike Delete selected entry, Cut removes the rows without asking.
        QVERIFY(f.prompts.asked.isEmpty());
        QCOMPARE(f.model.history().count(), command == 2 ? 1 : 0);
    }

    void clipboardCommandsWithoutSelectionLeaveTheClipboard() {
        EditingFixture f;
        fillAndSelect(f, {});
        EditCommands edit(f.context);
        ClipboardCommands clipboard(f.context, edit);
        // A known text makes it visible if either command writes to the clipboard, even an empty
        // string, when nothing is selected.
        QGuiApplication::clipboard()->setText(u"kept"_s);
        clipboard.copy();
        clipboard.cut();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"kept"_s);
        QCOMPARE(f.table().entryCount(), qsizetype(6));
        QCOMPARE(f.model.history().count(), 0);
    }

    // Paste puts the clipboard's rows after the selected entry (at the end when none
    // is), as one step, and selects them; rows wider than the table add columns titled
    // by their position, and the user is told.
    void paste_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<std::vector<qsizetype>>("pasted");
        const QStringList two = {u"Key"_s, u"No"_s};
        QTest::newRow("after the selected entry")
            << QList<int>{1} << u"x\t9\ny\t8\n"_s
            << QStringList{u"a"_s, u"b"_s, u"x"_s, u"y"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s} << two
            << std::vector<qsizetype>{2, 3};
        QTest::newRow("none selected: at the end")
            << QList<int>{} << u"x\t9\n"_s
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"x"_s} << two
            << std::vector<qsizetype>{6};
        // The first row has four fields against two columns, so columns 3 and 4 are added and
        // titled "3" and "4". The shorter row z is still accepted.
        QTest::newRow("wider rows add columns")
            << QList<int>{5} << u"p\tq\tr\ts\nz\n"_s
            << QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s, u"p"_s, u"z"_s}
            << QStringList{u"Key"_s, u"No"_s, u"3"_s, u"4"_s} << std::vector<qsizetype>{6, 7};
        // Inside quotes the line break belongs to the field, so this is one entry, not two.
        QTest::newRow("a quoted line break becomes a blank")
            << QList<int>{0} << u"\"two\nlines\"\t1\n"_s
            << QStringList{u"a"_s, u"two lines"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s} << two
            << std::vector<qsizetype>{1};
    }
    void paste() {
        QFETCH(QList<int>, selected);
        QFETCH(QString, clipboard);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, titles);
        QFETCH(std::vector<qsizetype>, pasted);
        EditingFixture f;
        fillAndSelect(f, selected);
        EditCommands edit(f.context);
        ClipboardCommands commands(f.context, edit);
        QGuiApplication::clipboard()->setText(clipboard);
        commands.paste();

        QCOMPARE(firstColumn(f.table()), keys);
        QCOMPARE(f.titles(), titles);
        QCOMPARE(f.view.selectedEntries(), pasted);
        QCOMPARE(f.model.history().count(), 1);
        const bool wider = titles.size() > 2;
        QCOMPARE(f.prompts.asked.size(), wider ? 1 : 0);
        if (wider) {
            QCOMPARE(f.prompts.asked[0].text,
                     u"The pasted rows have more fields than the table has columns: 2 columns "
                     u"were added, titled by their position."_s);
            QCOMPARE(f.prompts.asked[0].flags, msgbox::information);
            QCOMPARE(f.table().fields(6), (QStringList{u"p"_s, u"q"_s, u"r"_s, u"s"_s}));
        }
        f.model.history().undo();
        QCOMPARE(firstColumn(f.table()),
                 (QStringList{u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
        // The added columns belong to the same step as the rows, so the one undo above removes
        // both.
        QCOMPARE(f.titles(), (QStringList{u"Key"_s, u"No"_s}));
    }

    // Copied entries pasted elsewhere come back with the same texts.
    void copyThenPasteRepeatsTheEntries() {
        EditingFixture f;
        fillAndSelect(f, {0, 2});
        // A leading quote and a comma are texts that a copy could damage if quoting on the way out
        // and reading on the way in did not match.
        f.model.setFields(2, {u"\"c\" said"_s, u"x, y"_s});
        EditCommands edit(f.context);
        ClipboardCommands commands(f.context, edit);
        commands.copy();
        f.view.selectEntry(5);
        commands.paste();
        QCOMPARE(f.table().entryCount(), qsizetype(8));
        QCOMPARE(f.table().fields(6), (QStringList{u"a"_s, u"1"_s}));
        QCOMPARE(f.table().fields(7), (QStringList{u"\"c\" said"_s, u"x, y"_s}));
    }

    // A long text is read on a thread of its own while the window runs; the rows go in
    // as one step all the same.
    void longPasteIsOneStep() {
        EditingFixture f;
        fillAndSelect(f, {0});
        QString text;
        // Adds rows until the text holds at least 3 << 19 = 1572864 characters. Both %1 marks take
        // the same number, so row 0 is "r0" and "0".
        for (int i = 0; text.size() < (3 << 19); ++i)
            text += u"r%1\t%1\n"_s.arg(i);
        const qsizetype rows = text.count(u'\n');
        EditCommands edit(f.context);
        ClipboardCommands commands(f.context, edit);
        QGuiApplication::clipboard()->setText(text);
        commands.paste();
        QCOMPARE(f.table().entryCount(), 6 + rows);
        QCOMPARE(f.table().fields(1), (QStringList{u"r0"_s, u"0"_s}));
        // The rows go in after entry 0 and fill positions 1 to rows, so the last of them, numbered
        // rows - 1, stands at rows, and b is pushed to rows + 1.
        QCOMPARE(f.table().fields(rows),
                 (QStringList{u"r%1"_s.arg(rows - 1), QString::number(rows - 1)}));
        QCOMPARE(f.table().text(rows + 1, 0), u"b"_s);
        QCOMPARE(f.model.history().count(), 1);
        QCOMPARE(f.view.selectedEntries().size(), size_t(rows));
    }

    void pasteWithoutTextDoesNothing() {
        EditingFixture f;
        fillAndSelect(f, {1});
        EditCommands edit(f.context);
        ClipboardCommands commands(f.context, edit);
        QGuiApplication::clipboard()->clear();
        commands.paste();
        QCOMPARE(f.table().entryCount(), qsizetype(6));
        QCOMPARE(f.model.history().count(), 0);
    }
};

// Widgets and the clipboard need an application object, which the main function made by this macro
// creates before the tests run.
QTEST_MAIN(TestSeveralEntries)
#include "tst_severalentries.moc"
