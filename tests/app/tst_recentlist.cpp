/*
 * Checks the list of recent tables in the File menu by opening, saving and choosing tables in a
 * real MainWindow on a temporary folder. Each test writes small table files, fills the list
 * through the window and reads it back from the menu items or the stored paths. Scripted prompts
 * supply the answers and record what was asked, so an answer must be set before the command that
 * needs it. A second window on the same folder shows what was kept on disk.
 */
#include "programfolder.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "app/recentfilecommands.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::MainWindow;

namespace {

using Folder = ProgramFolder;

// Items are numbered from 1 to 8, with 1 the newest. Any other number finds nothing and gives
// null.
QAction *item(const MainWindow &window, int n) {
    return window.findChild<QAction *>(u"recentfile"_s + QString::number(n));
}

// The File menu's recent items as shown: "caption|tooltip" of the visible ones.
QStringList shownItems(const MainWindow &window) {
    QStringList out;
    // Unused items exist but are hidden, so visibility alone tells how long the list is.
    for (int n = 1; n <= 8; ++n) {
        if (item(window, n)->isVisible())
            out.append(item(window, n)->text() + u'|' + item(window, n)->toolTip());
    }
    return out;
}

} // namespace

class TestRecentList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tablesOpenedAndSavedAreListedAndKept();
    void choosingAnItemOpensItsTable();
    void choosingAMissingTableOffersItsRemoval_data();
    void choosingAMissingTableOffersItsRemoval();
};

// Opened and saved tables go first in the File menu, before Close, with their full
// path as tooltip; the list is kept in recent.ini beside config.ini at once, and
// config.ini is left alone.
void TestRecentList::tablesOpenedAndSavedAreListedAndKept() {
    Folder folder;
    folder.write(u"a.vmd"_s, "Name\t\r\nAnn\t\r\n");
    folder.write(u"b&c.vmd"_s, "Name\t\r\nBob\t\r\n");
    ScriptedPrompts prompts;
    {
        MainWindow window(folder.dir.path(), prompts);
        QVERIFY(shownItems(window).isEmpty());
        // The separator belongs to the list and is hidden with it, or an empty list would leave
        // two separators in a row.
        QVERIFY(!window.findChild<QAction *>(u"bar8"_s)->isVisible());
        window.openTableFile(folder.path(u"a.vmd"_s));
        window.openTableFile(folder.path(u"b&c.vmd"_s));
        // Answers the file dialog that the next command opens; without it there would be no name
        // to save under.
        prompts.fileAnswers = {folder.path(u"saved.vmd"_s)};
        window.findChild<QAction *>(u"savetableas"_s)->trigger();
        // A file that cannot be read is not listed.
        window.openTableFile(folder.path(u"missing.vmd"_s));
        // The newest comes first, so the order is the reverse of opening. A single & in a caption
        // marks the access key, as in "&1", so the one in "b&c.vmd" has to be doubled to be shown.
        QCOMPARE(
            shownItems(window),
            (QStringList{u"&1 saved.vmd|"_s + QDir::toNativeSeparators(folder.path(u"saved.vmd"_s)),
                         u"&2 b&&c.vmd|"_s + QDir::toNativeSeparators(folder.path(u"b&c.vmd"_s)),
                         u"&3 a.vmd|"_s + QDir::toNativeSeparators(folder.path(u"a.vmd"_s))}));
        QVERIFY(window.findChild<QAction *>(u"bar8"_s)->isVisible());
        const QList<QAction *> file = window.findChild<QMenu *>(u"file"_s)->actions();
        // The last item is followed by the separator and then Close, hence a distance of 2.
        QCOMPARE(file.indexOf(item(window, 8)) + 2,
                 file.indexOf(window.findChild<QAction *>(u"closebtn"_s)));
        // Read while the window is still open, and the window is then left by Close, which stores
        // no settings. The list therefore cannot depend on an orderly shutdown.
        QVERIFY(folder.read(u"recent.ini"_s).contains("File1="));
        QVERIFY(!QFile::exists(folder.path(u"config.ini"_s)));
        window.findChild<QAction *>(u"closebtn"_s)->trigger();
    }
    QVERIFY(!QFile::exists(folder.path(u"config.ini"_s)));
    // The next start shows the same list.
    MainWindow window(folder.dir.path(), prompts);
    // The stored paths keep forward slashes; only the tooltips use the platform's separators.
    QCOMPARE(window.recentFiles().list().paths(),
             (QStringList{folder.path(u"saved.vmd"_s), folder.path(u"b&c.vmd"_s),
                          folder.path(u"a.vmd"_s)}));
    QCOMPARE(shownItems(window).size(), 3);
}

// Choosing an item asks about unsaved changes as Open table does, then opens the table
// and moves it to the front.
void TestRecentList::choosingAnItemOpensItsTable() {
    Folder folder;
    folder.write(u"a.vmd"_s, "Name\t\r\nAnn\t\r\n");
    folder.write(u"b.vmd"_s, "Name\tPhone\t\r\nBob\t1\t\r\nCy\t2\t\r\n");
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    window.openTableFile(folder.path(u"b.vmd"_s));
    window.openTableFile(folder.path(u"a.vmd"_s));
    // Editing a cell makes the table count as changed, which is what brings up the question when
    // another table is chosen.
    window.listView()->tableModel()->setData(window.listView()->tableModel()->index(0, 0),
                                             u"changed"_s);

    prompts.choiceAnswers = {2}; // Cancel
    // The table a.vmd was opened last and is item 1, so item 2 is b.vmd. After Cancel the table
    // shown stays, and so does the order, as the second attempt uses item 2 again.
    item(window, 2)->trigger();
    QCOMPARE(prompts.choices().size(), 1);
    QCOMPARE(window.panelText(4), u"a.vmd"_s);

    prompts.choiceAnswers = {1}; // Don't save
    item(window, 2)->trigger();
    QCOMPARE(window.panelText(4), u"b.vmd"_s);
    QCOMPARE(window.panelText(2), u"Entries: 2"_s);
    QCOMPARE(window.listView()->selectedEntry(), 0);
    // The chosen table moves to the front instead of being added a second time, so the two items
    // merely swap places.
    QCOMPARE(item(window, 1)->text(), u"&1 b.vmd"_s);
    QCOMPARE(item(window, 2)->text(), u"&2 a.vmd"_s);
    QVERIFY(prompts.messages().isEmpty());
}

// A table no longer there is offered for removal from the list; the table shown stays.
void TestRecentList::choosingAMissingTableOffersItsRemoval_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("left");
    // The remaining item is compared with its number, so that a gap in the numbering would show
    // up.
    QTest::newRow("yes") << int(velmora::msgbox::resultYes) << QStringList{u"&1 b.vmd"_s};
    QTest::newRow("no") << int(velmora::msgbox::resultNo)
                        << QStringList{u"&1 b.vmd"_s, u"&2 a.vmd"_s};
}

void TestRecentList::choosingAMissingTableOffersItsRemoval() {
    QFETCH(int, answer);
    QFETCH(QStringList, left);
    Folder folder;
    folder.write(u"a.vmd"_s, "Name\t\r\nAnn\t\r\n");
    folder.write(u"b.vmd"_s, "Name\t\r\nBob\t\r\n");
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    window.openTableFile(folder.path(u"a.vmd"_s));
    window.openTableFile(folder.path(u"b.vmd"_s));
    // Deleted only after it was listed, since a file that cannot be read would never get into the
    // list. With b.vmd opened last, a.vmd is item 2.
    QVERIFY(QFile::remove(folder.path(u"a.vmd"_s)));
    prompts.messageAnswers = {answer};
    item(window, 2)->trigger();

    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages()[0].text,
             QDir::toNativeSeparators(folder.path(u"a.vmd"_s)) +
                 u" cannot be found. Remove it from the list of recent tables?"_s);
    QCOMPARE(prompts.messages()[0].flags, velmora::msgbox::confirmation);
    // The shown table has no changes, and nothing replaces it, so there is no question about
    // saving.
    QVERIFY(prompts.choices().isEmpty());
    QCOMPARE(window.panelText(4), u"b.vmd"_s);
    QStringList captions;
    for (int n = 1; n <= 8; ++n) {
        if (item(window, n)->isVisible())
            captions.append(item(window, n)->text());
    }
    QCOMPARE(captions, left);
    // The list file follows at once.
    MainWindow again(folder.dir.path(), prompts);
    // The second window reads the list from disk while the first is still open, so the answer must
    // already have been written: one path after Yes, two after No.
    QCOMPARE(again.recentFiles().list().paths().size(), left.size());
}

QTEST_MAIN(TestRecentList)
#include "tst_recentlist.moc"
