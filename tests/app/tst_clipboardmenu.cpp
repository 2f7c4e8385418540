/*
 * Checks that the clipboard and selection commands are enabled only when they can do something.
 * One case takes a single window from an empty table through adding, selecting, copying, cutting
 * and pasting an entry, so each check rests on the state the step before it left.
 */
#include "programfolder.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::MainWindow;

namespace {

QAction *item(const MainWindow &window, const QString &name) {
    return window.findChild<QAction *>(name);
}

} // namespace

class TestClipboardMenu : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offeredWhenUsable();
};

// Cut and Copy need selected entries, Paste text on the clipboard, Select all entries.
void TestClipboardMenu::offeredWhenUsable() {
    ProgramFolder folder;
    ScriptedPrompts prompts;
    // The clipboard outlives a window and may hold text from elsewhere, which would enable
    // pastebtn in the first check.
    QGuiApplication::clipboard()->clear();
    MainWindow window(folder.dir.path(), prompts);
    const auto offered = [&] {
        QStringList out;
        for (const QString &name :
             {u"cutbtn"_s, u"copybtn"_s, u"copywithtitlesbtn"_s, u"pastebtn"_s, u"selectallbtn"_s})
            if (item(window, name)->isEnabled())
                out.append(name);
        return out;
    };
    QCOMPARE(offered(), QStringList{});
    velmora::TableModel *model = window.listView()->tableModel();
    model->addColumn(u"Name"_s);
    model->addEntry({u"Ann"_s});
    QCOMPARE(offered(), QStringList{u"selectallbtn"_s});
    window.listView()->selectEntry(0);
    QCOMPARE(offered(),
             (QStringList{u"cutbtn"_s, u"copybtn"_s, u"copywithtitlesbtn"_s, u"selectallbtn"_s}));
    item(window, u"copybtn"_s)->trigger();
    QVERIFY(item(window, u"pastebtn"_s)->isEnabled());
    item(window, u"cutbtn"_s)->trigger();
    // Cutting the only entry leaves nothing to select or copy, while its text stays on the
    // clipboard for the paste below.
    QCOMPARE(offered(), QStringList{u"pastebtn"_s});
    item(window, u"pastebtn"_s)->trigger();
    QCOMPARE(window.panelText(2), u"Entries: 1"_s);
    QCOMPARE(window.listView()->selectedEntry(), 0);
}

QTEST_MAIN(TestClipboardMenu)
#include "tst_clipboardmenu.moc"
