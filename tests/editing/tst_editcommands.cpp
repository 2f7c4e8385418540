/*
 * Runs the edit commands on a small table and checks what reaches the table, the view and the
 * prompts. A test fills the fixture, queues prompt answers or installs a dialog runner, calls a
 * command, and then reads back the entries, the selection and the prompts that were asked. Answers
 * and runners have to be in place before the call, because the command asks while it runs. The
 * sorting tests send several clicks to one view, since the direction of a click depends on the
 * click before it.
 */
#include "editingfixture.h"

#include "editing/columntypemenu.h"
#include "editing/editcommands.h"
#include "table/tablefile.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Gathers one column's texts from the top entry to the bottom, so a single comparison covers both
// content and order. An entry too short to reach the column adds an empty string, as the missing
// age of "dee" does in clicksFlipTheDirection.
QStringList column(const Table &table, int c) {
    QStringList out;
    for (qsizetype row = 0; row < table.entryCount(); ++row)
        out.append(table.text(row, c));
    return out;
}

} // namespace

// Qt Test runs the private slots as tests, once per row where a slot of the same name ending in
// _data supplies rows. Each test builds its own EditingFixture, so no table, selection or queued
// answer carries over to the next one.
class TestEditCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the first test. A default-constructed QLocale then means US English on
    // whatever machine the tests run, which matters for texts such as "1/2/2024" whose reading
    // depends on the region.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void addColumn_data() {
        // An empty list of answers plays the cancelled prompt, while a list holding one empty
        // string plays a prompt confirmed without text. Both must leave the titles as they were.
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("cancel") << QStringList{} << QStringList{u"Name"_s};
        QTest::newRow("empty text") << QStringList{QString()} << QStringList{u"Name"_s};
        // Blanks are not trimmed away, so two of them count as a title, unlike the empty text
        // above.
        QTest::newRow("two blanks, at the right end")
            << QStringList{u"  "_s} << QStringList{u"Name"_s, u"  "_s};
        // Titles need not be unique: columns are told apart by position.
        QTest::newRow("a title already there")
            << QStringList{u"Name"_s} << QStringList{u"Name"_s, u"Name"_s};
        // Each of the three characters turns into a blank of its own, so the \r\n pair leaves two
        // blanks between b and c.
        QTest::newRow("tab and line break become blanks")
            << QStringList{u"a\tb\r\nc"_s} << QStringList{u"Name"_s, u"a b  c"_s};
    }
    void addColumn() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, titles);
        EditingFixture f;
        f.fill({u"Name"_s}, {{u"Ann"_s}});
        // Queued before the command is created, since addColumn() asks for the title at once.
        f.prompts.inputAnswers = answers;
        EditCommands(f.context).addColumn();

        // One prompt in every row: neither a cancelled nor an empty answer makes the command ask
        // again.
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].kind, ScriptedPrompts::Asked::Input);
        QCOMPARE(f.prompts.asked[0].text, u"Choose a title name for the new column"_s);
        QCOMPARE(f.prompts.asked[0].title, u"Add column"_s);
        QCOMPARE(f.titles(), titles);
        // The existing entry gets no text for the new column.
        QCOMPARE(f.table().fieldCount(0), 1);
    }

    // The number picks the command in the test's if chain: 0 deletes the selected entry, 1 deletes
    // all entries and 2 edits the selected one.
    void commandsOnAnEmptyTableOnlyWarn_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("delete selected entry") << 0;
        QTest::newRow("delete all entries") << 1;
        QTest::newRow("edit selected entry") << 2;
    }
    void commandsOnAnEmptyTableOnlyWarn() {
        QFETCH(int, command);
        EditingFixture f;
        f.fill({u"Name"_s}, {});
        // The queued answers are all yes, so a confirmation asked by mistake would be accepted and
        // would show up as a second prompt in the count below.
        f.prompts.messageAnswers = {msgbox::resultYes, msgbox::resultYes};
        EditCommands commands(f.context);
        bool dialogShown = false;
        // The runner stands in for showing the dialog. If editSelectedEntry() got as far as
        // opening one on the empty table, this flag would tell.
        commands.setDialogRunner([&](QDialog &) { dialogShown = true; });
        if (command == 0)
            commands.deleteSelectedEntry();
        else if (command == 1)
            commands.deleteAllEntries();
        else
            commands.editSelectedEntry();

        // A count of one shows that the warning ends the command and no confirmation follows it.
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].text, u"There are no items in the table"_s);
        QCOMPARE(f.prompts.asked[0].flags, msgbox::warning);
        QCOMPARE(f.prompts.asked[0].title, QString()); // the program's title
        QVERIFY(!dialogShown);
        QCOMPARE(f.titles(), QStringList{u"Name"_s});
    }

    // Positions count from 0. With a, b, c and entry 1 deleted, c moves up into position 1 and the
    // selection stays at that number, which makes c the selected entry.
    void deleteSelectedEntry_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("remaining");
        QTest::addColumn<int>("selectedAfter");
        QTest::newRow("yes: the next entry is selected")
            << msgbox::resultYes << 1 << QStringList{u"a"_s, u"c"_s} << 1;
        // Deleting position 2 of three entries leaves positions 0 and 1, so the selection has to
        // step back to 1 instead of pointing past the end.
        QTest::newRow("yes on the last: the new last is selected")
            << msgbox::resultYes << 2 << QStringList{u"a"_s, u"b"_s} << 1;
        QTest::newRow("no") << msgbox::resultNo << 1 << QStringList{u"a"_s, u"b"_s, u"c"_s} << 1;
    }
    void deleteSelectedEntry() {
        QFETCH(int, answer);
        QFETCH(int, selected);
        QFETCH(QStringList, remaining);
        QFETCH(int, selectedAfter);
        EditingFixture f;
        f.fill({u"Key"_s, u"More"_s}, {{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"c"_s, u"3"_s}});
        f.view.selectEntry(selected);
        f.prompts.messageAnswers = {answer};
        EditCommands(f.context).deleteSelectedEntry();

        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].text, u"Are you sure you want to delete selected entry?"_s);
        QCOMPARE(f.prompts.asked[0].title, u"Delete entry"_s);
        QCOMPARE(f.prompts.asked[0].flags, msgbox::confirmation);
        QCOMPARE(column(f.table(), 0), remaining);
        QCOMPARE(f.view.selectedEntry(), qsizetype(selectedAfter));
        // Removing an entry must not touch the columns.
        QCOMPARE(f.table().columnCount(), 2);
    }

    void deleteSelectedEntryWithoutSelection() {
        EditingFixture f;
        f.fill({u"Key"_s}, {{u"a"_s}, {u"b"_s}});
        // Filling the table selects nothing, and -1 is how the view reports that. This check makes
        // sure the command below really starts without a selection.
        QCOMPARE(f.view.selectedEntry(), qsizetype(-1));
        // With a yes waiting, a confirmation asked by mistake would go through and entryCount()
        // would drop below 2.
        f.prompts.messageAnswers = {msgbox::resultYes};
        EditCommands(f.context).deleteSelectedEntry();
        QCOMPARE(f.table().entryCount(), 2);
        QVERIFY(f.prompts.asked.isEmpty());
    }

    // The second column is the number of entries left: 0 after yes, and both of them after no.
    void deleteAllEntries_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<qsizetype>("entries");
        QTest::newRow("yes") << msgbox::resultYes << qsizetype(0);
        QTest::newRow("no") << msgbox::resultNo << qsizetype(2);
    }
    void deleteAllEntries() {
        QFETCH(int, answer);
        QFETCH(qsizetype, entries);
        EditingFixture f;
        f.fill({u"Key"_s, u"More"_s}, {{u"a"_s}, {u"b"_s}});
        f.prompts.messageAnswers = {answer};
        EditCommands(f.context).deleteAllEntries();
        QCOMPARE(f.prompts.asked.size(), 1);
        QCOMPARE(f.prompts.asked[0].text, u"Are you sure you want to delete all entries?"_s);
        QCOMPARE(f.prompts.asked[0].title, u"Delete all entries"_s);
        QCOMPARE(f.prompts.asked[0].flags, msgbox::confirmation);
        QCOMPARE(f.table().entryCount(), entries);
        // The titles outlive the entries. The extra parentheses are needed because the
        // preprocessor would otherwise take the comma inside the braces for one between macro
        // arguments.
        QCOMPARE(f.titles(), (QStringList{u"Key"_s, u"More"_s}));
    }

    // Dialogs are told apart by object name, which stays the same when a language file changes the
    // captions.
    void commandsOpenTheirDialogs_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("add entry") << 0 << u"newentry"_s;
        QTest::newRow("edit selected entry") << 1 << u"editentry"_s;
        QTest::newRow("edit column title") << 2 << u"editcolumn"_s;
        QTest::newRow("delete column") << 3 << u"deletecolumn"_s;
    }
    void commandsOpenTheirDialogs() {
        QFETCH(int, command);
        QFETCH(QString, dialog);
        EditingFixture f;
        // One entry but no columns at all: even then the four commands open their dialogs instead
        // of warning. The entry is needed because editSelectedEntry() only warns on an empty
        // table.
        f.fill({}, {{u"a"_s}});
        f.view.selectEntry(0);
        EditCommands commands(f.context);
        QStringList shown;
        // Notes the name and returns without pressing anything, so the command sees a dialog that
        // was not confirmed and has to leave the entry alone.
        commands.setDialogRunner([&](QDialog &d) { shown.append(d.objectName()); });
        switch (command) {
        case 0:
            commands.addEntry();
            break;
        case 1:
            commands.editSelectedEntry();
            break;
        case 2:
            commands.editColumnTitle();
            break;
        // Covers command 3, the "delete column" row.
        default:
            commands.deleteColumn();
            break;
        }
        QCOMPARE(shown, QStringList{dialog});
        QVERIFY(f.prompts.asked.isEmpty());
        QCOMPARE(f.allFields(), QList<QStringList>{{u"a"_s}});
    }

    // Plays the user inside the runner: reads the text the dialog opened with, types "B", sets the
    // field and confirms. The text read shows which entry the command picked, and the column
    // afterwards shows which one it wrote.
    void editSelectedEntryWorksOnTheSelectedOne() {
        EditingFixture f;
        f.fill({u"Key"_s}, {{u"a"_s}, {u"b"_s}, {u"c"_s}});
        EditCommands commands(f.context);
        QString loaded;
        // Called from within editSelectedEntry(), once per call, and so overwrites loaded each
        // time. The variable is captured by reference and must live as long as the runner is in
        // use.
        commands.setDialogRunner([&](QDialog &d) {
            loaded = d.findChild<QLineEdit *>(u"Text1"_s)->text();
            d.findChild<QLineEdit *>(u"Text1"_s)->setText(u"B"_s);
            // Command3 stores the typed text in the dialog's field and Command1 confirms. Without
            // the first click the typed "B" would be dropped on confirming.
            d.findChild<QPushButton *>(u"Command3"_s)->click();
            d.findChild<QPushButton *>(u"Command1"_s)->click();
        });
        f.view.selectEntry(1);
        commands.editSelectedEntry();
        QCOMPARE(loaded, u"b"_s);
        QCOMPARE(column(f.table(), 0), (QStringList{u"a"_s, u"B"_s, u"c"_s}));

        // With the selection cleared by hand, the entry holding the focus is edited
        // and shown selected.
        f.view.selectionModel()->setCurrentIndex(f.model.index(2, 0), QItemSelectionModel::Clear);
        // The Clear flag empties the selection, yet the call still moves the current index to row
        // 2. That leaves the focus on "c" with nothing selected.
        QCOMPARE(f.view.selectedEntry(), qsizetype(-1));
        commands.editSelectedEntry();
        QCOMPARE(loaded, u"c"_s);
        // Position 1 still holds the "B" of the first edit; the second edit turned "c" at position
        // 2 into another one.
        QCOMPARE(column(f.table(), 0), (QStringList{u"a"_s, u"B"_s, u"B"_s}));
        QCOMPARE(f.view.selectedEntry(), qsizetype(2));
    }

    // Confirming at once adds an empty entry at the end, so the selection goes to 0 and then to 1
    // as the table grows.
    void addedEntryIsSelected() {
        EditingFixture f;
        f.fill({u"Key"_s}, {});
        EditCommands commands(f.context);
        commands.setDialogRunner(
            [](QDialog &d) { d.findChild<QPushButton *>(u"Command1"_s)->click(); });
        commands.addEntry();
        QCOMPARE(f.view.selectedEntry(), qsizetype(0));
        commands.addEntry();
        QCOMPARE(f.table().entryCount(), 2);
        QCOMPARE(f.view.selectedEntry(), qsizetype(1));
        // A cancelled dialog leaves the selection where it was.
        commands.setDialogRunner([](QDialog &) {});
        // Position 0 is chosen because it is not the last one: a command that selected the last
        // entry even after a cancelled dialog would end up at 1.
        f.view.selectEntry(0);
        commands.addEntry();
        QCOMPARE(f.table().entryCount(), 2);
        QCOMPARE(f.view.selectedEntry(), qsizetype(0));
    }

    // The direction belongs to the view and is shared by the columns. It flips with each click,
    // here ascending, descending, ascending, descending, even though the third click changes the
    // column.
    void clicksFlipTheDirection() {
        EditingFixture f;
        f.fill({u"Name"_s, u"Age"_s},
               {{u"bob"_s, u"9"_s}, {u"Ann"_s, u"10"_s}, {u"cy"_s, u"100"_s}, {u"dee"_s}});
        EditCommands commands(f.context);
        // The view starts out as descending while nothing is sorted yet, which is why the flip of
        // the first click gives ascending.
        QCOMPARE(f.view.sortOrder(), Qt::DescendingOrder);
        QVERIFY(!f.view.sorted());

        const QHeaderView *titles = f.view.horizontalHeader();
        QVERIFY(!titles->isSortIndicatorShown());
        commands.columnClicked(0); // the first click sorts ascending
        QCOMPARE(column(f.table(), 0), (QStringList{u"Ann"_s, u"bob"_s, u"cy"_s, u"dee"_s}));
        QCOMPARE(f.view.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(f.view.sortKey(), 0);
        QVERIFY(f.view.sorted());
        // The sorted column's title shows the direction.
        QVERIFY(titles->isSortIndicatorShown());
        QCOMPARE(titles->sortIndicatorSection(), 0);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::AscendingOrder);

        commands.columnClicked(0); // the same column again: the exact reverse
        QCOMPARE(column(f.table(), 0), (QStringList{u"dee"_s, u"cy"_s, u"bob"_s, u"Ann"_s}));
        QCOMPARE(f.view.sortOrder(), Qt::DescendingOrder);

        commands.columnClicked(1); // another column: the opposite of the last sort
        // The column has no type set, so ages compare as text: "10" and "100" come before "9". The
        // age missing from "dee" sorts as an empty text, ahead of the others.
        QCOMPARE(column(f.table(), 1), (QStringList{QString(), u"10"_s, u"100"_s, u"9"_s}));
        QCOMPARE(f.view.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(f.view.sortKey(), 1);
        commands.columnClicked(1);
        QCOMPARE(column(f.table(), 1), (QStringList{u"9"_s, u"100"_s, u"10"_s, QString()}));
        QCOMPARE(titles->sortIndicatorSection(), 1);
        QCOMPARE(titles->sortIndicatorOrder(), Qt::DescendingOrder);
        // Whole entries moved, not single texts.
        QCOMPARE(f.allFields().first(), (QStringList{u"bob"_s, u"9"_s}));
    }

    // The second click turns the table around by what the first sort found, unless
    // the table changed in between: then it sorts what is there.
    void secondClickSortsWhatChanged_data() {
        // The same column is clicked twice, with the change made in between. The last column lists
        // that column's texts after the second, descending click.
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<QStringList>("after");
        // The first click gives A, a, b, c, and with nothing changed the second gives the exact
        // reverse.
        QTest::newRow("nothing") << u"nothing"_s << 0
                                 << QStringList{u"c"_s, u"b"_s, u"a"_s, u"A"_s};
        // After the edit the names stand as A, a, b, 0. Merely turning them around would put 0 on
        // top, while a real descending sort puts it last.
        QTest::newRow("an entry edited")
            << u"edit"_s << 0 << QStringList{u"b"_s, u"a"_s, u"A"_s, u"0"_s};
        // Undo brings back b, a, A, c but the direction still flips. Turning that around would
        // give c, A, a, b, so the expected order needs a fresh sort.
        QTest::newRow("the sort undone")
            << u"undo"_s << 0 << QStringList{u"c"_s, u"b"_s, u"a"_s, u"A"_s};
        // Sorted as text the sizes stand as 1, 10, 2, 3, and turned around they would read 3, 2,
        // 10, 1. Sorted as numbers, descending, they read 10, 3, 2, 1.
        QTest::newRow("the column typed Number")
            << u"type"_s << 1 << QStringList{u"10"_s, u"3"_s, u"2"_s, u"1"_s};
    }
    void secondClickSortsWhatChanged() {
        QFETCH(QString, change);
        QFETCH(int, clicked);
        QFETCH(QStringList, after);
        EditingFixture f;
        f.fill({u"Name"_s, u"Size"_s},
               {{u"b"_s, u"2"_s}, {u"a"_s, u"10"_s}, {u"A"_s, u"1"_s}, {u"c"_s, u"3"_s}});
        EditCommands commands(f.context);
        commands.columnClicked(clicked);
        // At most one change is made between the clicks; the row called "nothing" matches no
        // branch.
        if (change == u"edit")
            f.model.setText(3, 0, u"0"_s); // "c", last of the sorted names
        else if (change == u"undo")
            f.model.history().undo();
        else if (change == u"type")
            f.model.setColumnType(1, ColumnType::Number);
        commands.columnClicked(clicked);
        QCOMPARE(column(f.table(), clicked), after);
    }

    // A click with no entries still counts: it records the column and the direction. The next
    // click therefore sorts descending, and b, a is the sorted result, whereas turning the two
    // added entries around would give a, b.
    void clickOnAnEmptyTableStillFlips() {
        EditingFixture f;
        f.fill({u"Name"_s}, {});
        EditCommands commands(f.context);
        commands.columnClicked(0);
        QCOMPARE(f.view.sortOrder(), Qt::AscendingOrder);
        QVERIFY(f.view.sorted());
        f.model.addEntry({u"b"_s});
        f.model.addEntry({u"a"_s});
        commands.columnClicked(0);
        QCOMPARE(f.view.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(column(f.table(), 0), (QStringList{u"b"_s, u"a"_s}));
    }

    // A layout change lets the view carry its selection along to the new row, while a model reset
    // would drop it. The selected "c" moves from position 0 to 2 and must still be selected there.
    void sortIsOneLayoutChangeAndSelectionFollows() {
        EditingFixture f;
        f.fill({u"Name"_s}, {{u"c"_s}, {u"a"_s}, {u"b"_s}});
        f.view.selectEntry(0);
        // Both spies are attached after filling and selecting, so they count only what the click
        // emits.
        QSignalSpy layouts(&f.model, &QAbstractItemModel::layoutChanged);
        QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
        EditCommands(f.context).columnClicked(0);
        QCOMPARE(layouts.size(), 1);
        QCOMPARE(resets.size(), 0);
        // Painting has to be on once the command returns, or the view would stop redrawing.
        QVERIFY(f.view.updatesEnabled());
        QCOMPARE(f.view.selectedEntry(), qsizetype(2));
        QCOMPARE(f.table().text(2, 0), u"c"_s);
    }

    // Sorting reorders the table itself and not just its display, so the file holds the new order.
    // The cities must come along with their names: a with z, b with x, c with y.
    void sortedOrderIsSaved() {
        EditingFixture f;
        f.fill({u"Name"_s, u"City"_s}, {{u"b"_s, u"x"_s}, {u"c"_s, u"y"_s}, {u"a"_s, u"z"_s}});
        EditCommands(f.context).columnClicked(0);
        const QString path = f.folder.filePath(u"sorted.vmd"_s);
        QVERIFY(tablefile::save(f.table(), path).ok);
        Table reopened;
        QVERIFY(tablefile::read(path, reopened).ok);
        QCOMPARE(column(reopened, 0), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
        QCOMPARE(column(reopened, 1), (QStringList{u"z"_s, u"x"_s, u"y"_s}));
    }

    void typeMenuSetsHowAColumnSorts_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("ascending");
        // As text, "10" comes before "9" because the first characters decide.
        QTest::newRow("text") << u"Sort as text"_s << int(ColumnType::Text)
                              << QStringList{u"-5"_s, u"1/2/2024"_s, u"10"_s, u"9"_s};
        // "1/2/2024" is not a number and goes ahead of the real ones, which then follow by value
        // from -5 to 10.
        QTest::newRow("number") << u"Sort as number"_s << int(ColumnType::Number)
                                << QStringList{u"1/2/2024"_s, u"-5"_s, u"9"_s, u"10"_s};
        // The three texts that are no dates go first, in the order they were filled in, and the
        // one date comes last.
        QTest::newRow("date") << u"Sort as date"_s << int(ColumnType::Date)
                              << QStringList{u"10"_s, u"9"_s, u"-5"_s, u"1/2/2024"_s};
    }
    void typeMenuSetsHowAColumnSorts() {
        QFETCH(QString, choice);
        QFETCH(int, type);
        QFETCH(QStringList, ascending);
        EditingFixture f;
        f.fill({u"Name"_s, u"Value"_s},
               {{u"a"_s, u"10"_s}, {u"b"_s, u"9"_s}, {u"c"_s, u"1/2/2024"_s}, {u"d"_s, u"-5"_s}});
        f.model.setColumnType(1, ColumnType::Date); // the menu may change it back to Text
        // The test owns the menu and keeps it to the end of the function, as the action pointers
        // taken from it are used further down.
        const std::unique_ptr<QMenu> menu = columnTypeMenu(f.model, 1);
        QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 3);
        // Stays null if no action is checked, so it is verified before its text is read.
        QAction *checked = nullptr;
        for (QAction *a : actions) {
            if (a->isChecked())
                checked = a;
        }
        QVERIFY(checked);
        QCOMPARE(checked->text(), u"Sort as date"_s);
        for (QAction *a : actions) {
            if (a->text() == choice)
                a->trigger();
        }
        QCOMPARE(int(f.table().columnType(1)), type);
        // The menu was made for column 1, and column 0 must keep its type.
        QCOMPARE(int(f.table().columnType(0)), int(ColumnType::Text));
        // The first click on a fresh view sorts ascending, which is the order the data rows list.
        EditCommands(f.context).columnClicked(1);
        QCOMPARE(column(f.table(), 1), ascending);
    }

    // The last column is the whole entry afterwards. After Escape it still holds one text: opening
    // the editor on the missing note must not add an empty one.
    void cellEditsInPlace_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("enter commits")
            << int(Qt::Key_Return) << u"new"_s << QStringList{u"a"_s, u"new"_s};
        QTest::newRow("escape cancels") << int(Qt::Key_Escape) << u"new"_s << QStringList{u"a"_s};
        QTest::newRow("tab becomes a blank")
            << int(Qt::Key_Return) << u"x\ty"_s << QStringList{u"a"_s, u"x y"_s};
    }
    void cellEditsInPlace() {
        QFETCH(int, key);
        QFETCH(QString, typed);
        QFETCH(QStringList, fields);
        EditingFixture f;
        f.fill({u"Name"_s, u"Note"_s}, {{u"a"_s}}); // the entry holds no note yet
        f.view.resize(400, 200);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // The model gives an index for the Note column even though the entry has no text there.
        const QModelIndex cell = f.model.index(0, 1);
        f.view.setCurrentIndex(cell);
        f.view.edit(cell);
        // Item views create their in-place editors as children of the viewport, so the line edit
        // is looked up there.
        auto *editor = f.view.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(typed);
        // Turns null when the editor is destroyed, which gives the wait below something to watch
        // without touching a deleted widget.
        const QPointer<QLineEdit> open(editor);
        QTest::keyClick(editor, Qt::Key(key));
        // The delegate commits and closes once control returns to the event loop.
        QTRY_VERIFY(open.isNull());
        QCOMPARE(f.table().fields(0), fields);
    }
};

// Supplies main() with an application object for the widgets. The moc file is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
