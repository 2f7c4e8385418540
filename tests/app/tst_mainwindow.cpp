/*
 * Runs a real MainWindow against a temporary program folder, with scripted answers in place of
 * message boxes and file dialogs. Tests that need settings, language files or a manual write them
 * before the window is built, because the constructor already reads them. A test then acts through
 * menu actions, the table model, events or close(), and reads the result from status panels,
 * hidden fields, the view or the files left in the folder. Folder and prompts are declared ahead
 * of the window so that they outlive it. Modal dialogs block the command that opens them, so their
 * handling is queued beforehand.
 */
#include "programfolder.h"
#include "scriptedprompts.h"
#include "urlcatcher.h"

#include "app/mainwindow.h"
#include "editing/editcommands.h"
#include "settings/colorpalette.h"
#include "settings/optionsdialog.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;
using velmora::MainWindow;

namespace {

using Folder = ProgramFolder;

// Finds an item by object name, which stays the same whatever language the captions are in. An
// unknown name gives null, and callers use the result unchecked, so renaming an item in the window
// means renaming it here.
QAction *action(const MainWindow &window, const QString &name) {
    return window.findChild<QAction *>(name);
}

// Each menu's name and its items as "name|shortcut|caption" or "name|-" for a separator.
QStringList menuLayout(const MainWindow &window) {
    // Hidden items are listed too, because actions() returns them all. Every entry of the menu bar
    // must carry a submenu, as its name is read straight away.
    QStringList out;
    for (QAction *top : window.menuBar()->actions()) {
        QMenu *menu = top->menu();
        out.append(menu->objectName() + u'|' + menu->title());
        for (QAction *item : menu->actions()) {
            // PortableText keeps the key names independent of platform and language, so Ctrl+N
            // reads the same everywhere. An item without a shortcut leaves the middle part empty,
            // as in "manual||Manual".
            out.append(item->isSeparator()
                           ? item->objectName() + u"|-"_s
                           : item->objectName() + u'|' +
                                 item->shortcut().toString(QKeySequence::PortableText) + u'|' +
                                 item->text());
        }
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test of its own. A slot ending in _data is not a test: it
// fills the rows, and the slot of the same name without the ending then runs once per row. A row's
// columns must match the QFETCH names and types.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartShowsTheDefaults();
    void shutdownWritesTheSettingsAndTheNextStartRestoresThem();
    void closeCommandWritesNothing();
    void unusableSettingsLeaveTheirTargets_data();
    void unusableSettingsLeaveTheirTargets();
    void languageFileWithMissingAndEmptyKeys();
    void languageCheckPreparesTheOptionsDialog_data();
    void languageCheckPreparesTheOptionsDialog();
    void optionsCommandShowsTheHiddenDialogAndThenDestroysIt();
    void installedProgramFindsItsLanguagesUnderShare();
    void countsFollowEveryChange();
    void shortcutsReachTheirCommandsFromTheTable_data();
    void shortcutsReachTheirCommandsFromTheTable();
    void droppedFileOpensLikeOpenTable();
    void viewFillsTheWindow();
    void minimisedStartStaysMinimised();
    void manualOpensWhereItIsInstalled_data();
    void manualOpensWhereItIsInstalled();
    void languageNoticeOffersARestart_data();
    void languageNoticeOffersARestart();
};

// "State=1" shows the window minimised, and a shutdown while minimised stores it so.
void TestMainWindow::minimisedStartStaysMinimised() {
    Folder folder;
    // The state has to be in the file before the window is constructed, since settings are read
    // only then.
    folder.write(u"config.ini"_s, "[Data]\r\nState=1\r\n");
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    window.showAtStart();
    QVERIFY(window.isVisible());
    // What the window system says once the window is up is what counts.
    QTest::qWait(200);
    // Tested as a flag, because the window system may report further state bits beside the
    // minimised one.
    QVERIFY(window.windowState() & Qt::WindowMinimized);
    window.close();
    QVERIFY(folder.settingsLines().contains(u"State=1"_s));
}

// Help > Manual opens the HTML manual beside a program run from its build folder or
// in share/doc of an installed one, and is not offered where there is none.
void TestMainWindow::manualOpensWhereItIsInstalled_data() {
    QTest::addColumn<QString>("manual"); // relative to the folder above the program's
    QTest::newRow("build folder") << u"bin/doc/manual.html"_s;
    QTest::newRow("installed") << u"share/doc/velmora/manual.html"_s;
    // The empty path stands for a folder without any manual; the test then ends after the
    // visibility check.
    QTest::newRow("none") << QString();
}

void TestMainWindow::manualOpensWhereItIsInstalled() {
    QFETCH(QString, manual);
    Folder folder;
    // Written only so that the bin folder exists, which is passed to the window as the program's
    // folder.
    folder.write(u"bin/placeholder"_s, "");
    if (!manual.isEmpty())
        folder.write(manual, "<html></html>");
    ScriptedPrompts prompts;
    MainWindow window(folder.path(u"bin"_s), prompts);
    QAction *item = action(window, u"manual"_s);
    QCOMPARE(item->isVisible(), !manual.isEmpty());
    if (manual.isEmpty())
        return;
    UrlCatcher catcher;
    // Sends file URLs to the catcher's open slot, so no browser starts during the test. The
    // handler is removed before the comparison below, because a failing QCOMPARE leaves the
    // function at once and the handler would then outlive the local catcher.
    QDesktopServices::setUrlHandler(u"file"_s, &catcher, "open");
    item->trigger();
    QDesktopServices::unsetUrlHandler(u"file"_s);
    // Comparing the whole list also proves that exactly one URL was opened. The path is cleaned
    // because the program may reach share/doc by way of its own folder's parent.
    QCOMPARE(catcher.opened,
             QList<QUrl>{QUrl::fromLocalFile(QDir::cleanPath(folder.path(manual)))});
    QVERIFY(prompts.asked.isEmpty());
}

// A click on the language notice offers a restart; Yes closes the window as its
// close box does (settings stored) and starts the program again on the same file.
void TestMainWindow::languageNoticeOffersARestart_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("withFile");
    QTest::newRow("yes, with a file") << int(velmora::msgbox::resultYes) << true;
    QTest::newRow("yes, no file") << int(velmora::msgbox::resultYes) << false;
    QTest::newRow("no") << int(velmora::msgbox::resultNo) << true;
}

void TestMainWindow::languageNoticeOffersARestart() {
    QFETCH(int, answer);
    QFETCH(bool, withFile);
    Folder folder;
    folder.write(u"t.vmd"_s, "Name\t\r\nAnn\t\r\n");
    ScriptedPrompts prompts;
    prompts.messageAnswers = {answer};
    MainWindow window(folder.dir.path(), prompts);
    QList<QStringList> restarts;
    // Replaces the real restart with a recorder, so no second process starts and the arguments can
    // be checked.
    window.setRestarter([&](const QStringList &arguments) { restarts.append(arguments); });
    window.show();
    if (withFile)
        window.openTableFile(folder.path(u"t.vmd"_s));

    // The options command below does not return until its dialog closes, so these steps are queued
    // first and run inside the dialog's own event loop. A QVERIFY failing in here leaves only the
    // lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto *options = qobject_cast<velmora::OptionsDialog *>(QApplication::activeModalWidget());
        QVERIFY(options);
        options->findChild<QListWidget *>(u"List1"_s)->setCurrentRow(2); // Deutsch
        auto *notice = options->findChild<QLabel *>(u"Label5"_s);
        QTest::mouseClick(notice, Qt::LeftButton);
        // After No the dialog is still open and must be closed by hand, or the trigger below would
        // never return. After Yes it goes away along with the closing window.
        if (answer != velmora::msgbox::resultYes)
            options->close();
    });
    action(window, u"optionsbtn"_s)->trigger();

    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages()[0].flags, velmora::msgbox::confirmation);
    if (answer != velmora::msgbox::resultYes) {
        QVERIFY(restarts.isEmpty());
        QVERIFY(window.isVisible());
        // Picking a language and declining the restart stores nothing yet; the file is written
        // when the window closes.
        QVERIFY(!QFile::exists(folder.path(u"config.ini"_s)));
        return;
    }
    QVERIFY(!window.isVisible());
    QVERIFY(folder.settingsLines().contains(u"Language=Deutsch"_s));
    // One inner list means one restart. With a file the arguments are "--" and the full path,
    // where "--" by common convention ends the options, so that a path beginning with a dash is
    // still read as a file. Without a file the argument list is empty.
    QCOMPARE(restarts, (QList<QStringList>{withFile ? QStringList{u"--"_s, folder.path(u"t.vmd"_s)}
                                                    : QStringList{}}));
}

void TestMainWindow::firstStartShowsTheDefaults() {
    Folder folder;
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);

    // Qt's change marker: the title reads "Velmora" while the table is unchanged.
    QCOMPARE(window.windowTitle(), u"Velmora[*]"_s);
    QVERIFY(!window.isWindowModified());
    // The panels are addressed by number from 1: column count, entry count, path or unsaved
    // notice, file name, and the credit text.
    QCOMPARE(window.panelText(1), u"Columns: 0"_s);
    QCOMPARE(window.panelText(2), u"Entries: 0"_s);
    QCOMPARE(window.panelText(3), u"Table not saved"_s);
    QCOMPARE(window.panelText(4), u"Table1.vmd"_s);
    QCOMPARE(window.panelText(5), u"by Corvane"_s);

    const velmora::TableView *view = window.listView();
    QCOMPARE(view->objectName(), u"ListView1"_s);
    QCOMPARE(view->backColor(), velmora::colorvalue::white);
    QCOMPARE(view->foreColor(), velmora::colorvalue::black);
    QVERIFY(view->gridLines());
    QCOMPARE(view->fontName(), u"MS Sans Serif"_s);
    QCOMPARE(window.windowState(), Qt::WindowNoState);
    QCOMPARE(window.statusBar()->objectName(), u"StatusBar1"_s);

    // The hidden fields keep settings as text. The two colour fields are positions in the palette,
    // not colour values: "0" goes with the white background and "1" with the black text checked
    // above.
    const velmora::HiddenFields &fields = window.hiddenFields();
    QCOMPARE(fields.languageName, u"English"_s);
    QCOMPARE(fields.tableColourIndex, u"0"_s);
    QCOMPARE(fields.textColourIndex, u"1"_s);
    QCOMPARE(fields.gridLines, u"1"_s);
    // English without a language file: the Options dialog is not made at start-up.
    QVERIFY(!window.optionsDialog());
    QVERIFY(prompts.asked.isEmpty());

    // The list is compared in order, so moving, adding or renaming an item means changing it here
    // as well. The recent file items are always part of the menu and merely hidden while empty.
    // The name bar6 occurs twice in the Edit menu, so a lookup by that name cannot tell the two
    // separators apart.
    const QStringList expected = {
        u"file|File"_s,
        u"newtable|Ctrl+N|New table"_s,
        u"opentable|Ctrl+O|Open table"_s,
        u"savetable|Ctrl+S|Save table"_s,
        u"savetableas|Ctrl+A|Save table as ..."_s,
        u"bar2|-"_s,
        u"printtable|Ctrl+P|Print table"_s,
        u"printpreview|Ctrl+Shift+P|Print preview..."_s,
        u"bar3|-"_s,
        u"recentfile1||"_s,
        u"recentfile2||"_s,
        u"recentfile3||"_s,
        u"recentfile4||"_s,
        u"recentfile5||"_s,
        u"recentfile6||"_s,
        u"recentfile7||"_s,
        u"recentfile8||"_s,
        u"bar8|-"_s,
        u"closebtn|Ctrl+F4|Close"_s,
        u"edit|Edit"_s,
        u"undo|Ctrl+Z|Undo"_s,
        u"redo|Ctrl+Y|Redo"_s,
        u"bar7|-"_s,
        u"cutbtn|Ctrl+X|Cut"_s,
        u"copybtn|Ctrl+C|Copy"_s,
        u"copywithtitlesbtn|Ctrl+Shift+C|Copy with column titles"_s,
        u"pastebtn|Ctrl+V|Paste"_s,
        u"selectallbtn|Ctrl+Shift+A|Select all entries"_s,
        u"bar6|-"_s,
        u"newcolumn|Ctrl+Ins|Add column"_s,
        u"newentrybtn|Shift+Ins|Add entry"_s,
        u"insertentrybtn|Ctrl+Shift+Ins|Insert entry"_s,
        u"bar1|-"_s,
        u"editentrybtn|Ctrl+E|Edit selected entry"_s,
        u"editcolumntitlebtn|Ctrl+T|Edit column title"_s,
        u"bar5|-"_s,
        u"deletecolumnbtn|Shift+Del|Delete column"_s,
        u"deleteentry|Del|Delete selected entry"_s,
        u"deleteall|Alt+Backspace|Delete all entries"_s,
        u"bar6|-"_s,
        u"findbtn|Ctrl+F|Find..."_s,
        u"replacebtn|Ctrl+H|Replace..."_s,
        u"tools|Tools"_s,
        u"optionsbtn|F2|Options"_s,
        u"help|Help"_s,
        u"aboutbtn|F1|About"_s,
        u"bar4|-"_s,
        u"officialsite|Ctrl+W|Official site"_s,
        u"manual||Manual"_s,
    };
    QCOMPARE(menuLayout(window), expected);
}

// Three windows in turn share one folder: the first writes the defaults, the second stores changed
// values, the third must come up with them. The inner scopes destroy each window before the next
// one reads the file.
void TestMainWindow::shutdownWritesTheSettingsAndTheNextStartRestoresThem() {
    Folder folder;
    ScriptedPrompts prompts;
    {
        MainWindow window(folder.dir.path(), prompts);
        // close() delivers a close event even to a window that was never shown, and that is enough
        // to have the settings written.
        window.close();
    }
    // The whole file is compared, so the order of the keys counts and no extra key may appear.
    // 16777215 is hexadecimal FFFFFF, which is white, and 0 is black.
    QCOMPARE(folder.settingsLines(),
             (QStringList{u"[Data]"_s, u"State=0"_s, u"Background=16777215"_s,
                          u"Background index=0"_s, u"Font=0"_s, u"Font index=1"_s, u"Gridlines=1"_s,
                          u"Font2=MS Sans Serif"_s, u"Language=English"_s}));

    const qint32 blue = velmora::colorPalette[4].background;
    const qint32 black = velmora::colorPalette[1].text;
    {
        MainWindow window(folder.dir.path(), prompts);
        window.listView()->setBackColor(blue);
        window.listView()->setForeColor(black);
        window.listView()->setGridLines(false);
        window.listView()->setFontName(u"Verdana"_s);
        // A reference, so the assignments reach the window itself. The view and the hidden fields
        // hold their values separately; both are set here so that the stored colours and their
        // palette positions agree.
        velmora::HiddenFields &fields = window.hiddenFields();
        fields.languageName = u"Deutsch"_s;
        fields.tableColourIndex = u"4"_s;
        fields.textColourIndex = u"1"_s;
        fields.gridLines = u"0"_s;
        window.setWindowState(Qt::WindowMaximized);
        window.close();
    }
    // System colours are stored as signed 32-bit numbers with the top bit set: -2147483648 + 18
    // gives -2147483630. The black of palette entry 1 is therefore stored as a system colour, not
    // as the plain 0 of the first start.
    QVERIFY(folder.settingsLines().contains(u"Font=-2147483630"_s));

    MainWindow window(folder.dir.path(), prompts);
    const velmora::TableView *view = window.listView();
    QCOMPARE(view->backColor(), blue);
    QCOMPARE(view->foreColor(), black);
    QVERIFY(!view->gridLines());
    QCOMPARE(view->fontName(), u"Verdana"_s);
    QCOMPARE(window.hiddenFields().languageName, u"Deutsch"_s);
    QCOMPARE(window.hiddenFields().tableColourIndex, u"4"_s);
    QCOMPARE(window.hiddenFields().textColourIndex, u"1"_s);
    QCOMPARE(window.hiddenFields().gridLines, u"0"_s);
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    // The language changes the texts only at the next start: here, German without its file.
    QCOMPARE(window.panelText(5), u"by Corvane"_s);
}

// The Close command leaves without storing settings, unlike the window's close box. This is
// checked once with no settings file, where none may appear, and once with an existing one, which
// must stay the same byte for byte.
void TestMainWindow::closeCommandWritesNothing() {
    Folder folder;
    ScriptedPrompts prompts;
    {
        MainWindow window(folder.dir.path(), prompts);
        window.show();
        // Changes something first, so that a write by mistake would leave a visible difference.
        window.listView()->setBackColor(velmora::colorPalette[5].background);
        action(window, u"closebtn"_s)->trigger();
        QVERIFY(!window.isVisible());
    }
    QVERIFY(!QFile::exists(folder.path(u"config.ini"_s)));

    // Holds a single key on purpose: a rewrite would add the other settings and break the byte
    // comparison at the end.
    const QByteArray stored = "[Data]\r\nBackground=12648447\r\n";
    folder.write(u"config.ini"_s, stored);
    {
        MainWindow window(folder.dir.path(), prompts);
        QCOMPARE(window.listView()->backColor(), 12648447);
        window.listView()->setBackColor(velmora::colorPalette[5].background);
        action(window, u"closebtn"_s)->trigger();
    }
    QCOMPARE(folder.read(u"config.ini"_s), stored);
}

void TestMainWindow::unusableSettingsLeaveTheirTargets_data() {
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("state");
    QTest::addColumn<qint32>("background");
    QTest::addColumn<qint32>("text");
    QTest::addColumn<bool>("grid");

    // These are the colours the view keeps when a stored colour cannot be read as a number. They
    // differ from the white and black used when the key is absent.
    const qint32 designBack = velmora::colorvalue::system(velmora::colorvalue::windowBackground);
    const qint32 designText = velmora::colorvalue::system(velmora::colorvalue::windowText);
    // A key that is present but not a number behaves differently from a missing one: the colours
    // stay at the system defaults and the grid is off, whereas the next row, without those keys,
    // gets white, black and a grid.
    QTest::newRow("not numbers")
        << QByteArray("[Data]\r\nState=abc\r\nBackground=abc\r\nFont=x1\r\nGridlines=abc\r\n") << 0
        << designBack << designText << false;
    QTest::newRow("state out of range")
        << QByteArray("[Data]\r\nState=5\r\n") << 0 << velmora::colorvalue::white
        << velmora::colorvalue::black << true;
    // Background is -2147483648 + 7, the system colour with index 7. Any grid number other than 0
    // counts as on, so 7 turns the grid on.
    QTest::newRow("maximised, system colours, grid 7")
        << QByteArray("[Data]\r\nState=2\r\nBackground=-2147483641\r\nFont=255\r\nGridlines=7\r\n")
        << 2 << velmora::colorvalue::system(7) << qint32(255) << true;
    // The odd spelling of the keys is deliberate: names are matched without regard to case.
    QTest::newRow("minimised, grid off")
        << QByteArray("[Data]\r\nstate=1\r\nGRIDLINES=0\r\n") << 1 << velmora::colorvalue::white
        << velmora::colorvalue::black << false;
}

void TestMainWindow::unusableSettingsLeaveTheirTargets() {
    QFETCH(QByteArray, settings);
    QFETCH(int, state);
    QFETCH(qint32, background);
    QFETCH(qint32, text);
    QFETCH(bool, grid);

    Folder folder;
    folder.write(u"config.ini"_s, settings);
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);

    // The stored number is the position in this array: 0 normal, 1 minimised, 2 maximised. A row's
    // state column must stay within 0 to 2, so the stored 5 is listed with its outcome, 0.
    const Qt::WindowStates states[] = {Qt::WindowNoState, Qt::WindowMinimized, Qt::WindowMaximized};
    QCOMPARE(window.windowState(), states[state]);
    QCOMPARE(window.listView()->backColor(), background);
    QCOMPARE(window.listView()->foreColor(), text);
    QCOMPARE(window.listView()->gridLines(), grid);
    // The field is brought to "1" or "0" whatever the file said, so a stored 7 reads back as "1".
    QCOMPARE(window.hiddenFields().gridLines, grid ? u"1"_s : u"0"_s);
    QVERIFY(prompts.asked.isEmpty());

    // What start-up left is what shutdown writes back (keys keep the case they had).
    window.close();
    const QStringList lines = folder.settingsLines();
    // For the row with State=5 this expects State=0, and Background=16777215 although the file
    // never held that key. A missing line is printed by name when the check fails.
    for (const QString &line :
         {u"State="_s + QString::number(state), u"Background="_s + QString::number(background),
          u"Font="_s + QString::number(text), u"Gridlines="_s + (grid ? u"1"_s : u"0"_s)})
        QVERIFY2(lines.contains(line, Qt::CaseInsensitive), qPrintable(line));
}

void TestMainWindow::languageFileWithMissingAndEmptyKeys() {
    Folder folder;
    folder.write(u"config.ini"_s, "[Data]\r\nLanguage=Deutsch\r\n");
    // The umlaut is the single Latin-1 byte F6, as language files are not UTF-8. The literal is
    // split after it because a hexadecimal escape takes in every hex digit that follows, and the
    // two letters f of the word would become part of the number.
    folder.write(u"Languages/Deutsch.lng"_s, "[Data]\r\n"
                                             "file_menu=&Datei\r\n"
                                             "opentable_menu=Tabelle \xF6"
                                             "ffnen\r\n"
                                             "newtable_menu=\r\n"
                                             "columnsamount=Spalten:\r\n"
                                             "tableunsaved=Tabelle nicht gespeichert\r\n"
                                             "newtabletitle=Neue Tabelle\r\n"
                                             "savetableastitle_comdialog=Speichern unter\r\n");
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);

    const QStringList layout = menuLayout(window);
    QVERIFY(layout.contains(u"file|&Datei"_s));
    QVERIFY(layout.contains(u"opentable|Ctrl+O|Tabelle \u00F6ffnen"_s));
    QVERIFY(layout.contains(u"newtable|Ctrl+N|"_s)); // present and empty: no default
    QVERIFY(layout.contains(u"edit|Edit"_s));        // missing: the English default
    // The key for the file dialog's title also supplies the caption of this menu item, so one line
    // in the language file changes both.
    QVERIFY(layout.contains(u"savetableas|Ctrl+A|Speichern unter"_s));
    // The panel joins the text from the file, a space and the number: "Spalten:" becomes "Spalten:
    // 0". The entry count next to it has no key in the file and stays English.
    QCOMPARE(window.panelText(1), u"Spalten: 0"_s);
    QCOMPARE(window.panelText(2), u"Entries: 0"_s);
    QCOMPARE(window.panelText(3), u"Tabelle nicht gespeichert"_s);
    QCOMPARE(window.panelText(4), u"Table1.vmd"_s);
    QCOMPARE(window.keptTexts().text(velmora::key::newtabletitle), u"Neue Tabelle"_s);
    QCOMPARE(window.keptTexts().text(velmora::key::savetableastitle_comdialog),
             u"Speichern unter"_s);
    QCOMPARE(window.keptTexts().text(velmora::key::newtableprompt),
             u"Are you sure you want to start a new table?"_s);

    // The kept texts stay in the start-up language when the file changes later.
    folder.write(u"Languages/Deutsch.lng"_s, "[Data]\r\nnewtabletitle=Anders\r\n");
    // The message takes its title from the kept texts, so it must show the value read at start-up
    // and not the one just written to the file.
    action(window, u"newtable"_s)->trigger();
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages()[0].title, u"Neue Tabelle"_s);
}

// The dialog is left out only when the language is exactly "English" and has no file. A file for
// English, another language with or without its file, or a different spelling such as "english"
// all cause it to be made.
void TestMainWindow::languageCheckPreparesTheOptionsDialog_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<bool>("dialogMade");

    QTest::newRow("English, no file") << u"English"_s << false << false;
    QTest::newRow("English, with file") << u"English"_s << true << true;
    QTest::newRow("German, with file") << u"Deutsch"_s << true << true;
    QTest::newRow("German, no file") << u"Deutsch"_s << false << true;
    QTest::newRow("english in small letters, no file") << u"english"_s << false << true;
}

void TestMainWindow::languageCheckPreparesTheOptionsDialog() {
    QFETCH(QString, language);
    QFETCH(bool, withFile);
    QFETCH(bool, dialogMade);

    Folder folder;
    folder.write(u"config.ini"_s, "[Data]\r\nLanguage=" + language.toLatin1() + "\r\n");
    // An empty [Data] section is enough, since what matters here is whether the file exists and
    // not what it contains.
    if (withFile)
        folder.write(u"Languages/"_s + language + u".lng"_s, "[Data]\r\n");
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    window.show();
    QCOMPARE(window.optionsDialog() != nullptr, dialogMade);
    if (dialogMade)
        QVERIFY(!window.optionsDialog()->isVisible());
}

// A dialog made at start-up is used for the first opening and destroyed on closing; later openings
// build their own. The window's optionsDialog() must follow along and be null whenever no dialog
// exists.
void TestMainWindow::optionsCommandShowsTheHiddenDialogAndThenDestroysIt() {
    Folder folder;
    folder.write(u"config.ini"_s, "[Data]\r\nLanguage=Deutsch\r\n");
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    window.show();
    // A QPointer turns null by itself when its dialog is destroyed, so it can be read after
    // closing where a plain pointer would dangle.
    QPointer<velmora::OptionsDialog> hidden = window.optionsDialog();
    QVERIFY(hidden);

    // Pointers are compared while the dialogs live; afterwards only QPointers are read.
    bool sawHidden = false;
    bool sawOptions = false;
    bool trackedWhileShown = false;
    // Must be called before the command is triggered, because the command blocks while the dialog
    // is up. The inner step then runs in the dialog's event loop, notes what is shown and closes
    // it, which lets the command return. It refers to the test's local variables, which are still
    // alive at that point.
    auto closeWhenShown = [&] {
        QTimer::singleShot(0, [&] {
            QWidget *shown = QApplication::activeModalWidget();
            sawHidden = shown && shown == hidden.data();
            sawOptions = qobject_cast<velmora::OptionsDialog *>(shown) != nullptr;
            trackedWhileShown = shown && window.optionsDialog() == shown;
            if (shown)
                shown->close();
        });
    };
    closeWhenShown();
    action(window, u"optionsbtn"_s)->trigger();
    QVERIFY(sawHidden);
    QVERIFY(trackedWhileShown);
    QVERIFY(!hidden); // closed means destroyed
    QVERIFY(!window.optionsDialog());

    // The next opening builds a fresh dialog, and that one goes too.
    sawOptions = trackedWhileShown = false;
    // The flags were reset so that values from the first round cannot pass for new ones. The
    // pointer to the first dialog is null by now, so this round checks the type of the dialog
    // instead.
    closeWhenShown();
    action(window, u"optionsbtn"_s)->trigger();
    QVERIFY(sawOptions);
    QVERIFY(trackedWhileShown);
    QVERIFY(!window.optionsDialog());
}

// An installed program sits in bin/ and finds its language files in
// share/velmora/Languages; a "Languages" folder beside the program comes first.
void TestMainWindow::installedProgramFindsItsLanguagesUnderShare() {
    Folder folder;
    folder.write(u"bin/config.ini"_s, "[Data]\r\nLanguage=Deutsch\r\n");
    folder.write(u"share/velmora/Languages/Deutsch.lng"_s, "[Data]\r\nfile_menu=Datei\r\n");
    ScriptedPrompts prompts;
    {
        // The window is told only about bin, and has to find share beside that folder on its own.
        MainWindow window(folder.path(u"bin"_s), prompts);
        QVERIFY(menuLayout(window).contains(u"file|Datei"_s));
        QVERIFY(window.optionsDialog()); // the file was found: the dialog is made, unmarked
        QCOMPARE(window.context().strings().text(velmora::key::file_menu), u"Datei"_s);
    }
    // Both files now exist with different captions, so the caption shown tells which of them was
    // used. The first window is already gone, as its texts would not change any more.
    folder.write(u"bin/Languages/Deutsch.lng"_s, "[Data]\r\nfile_menu=Beside\r\n");
    MainWindow window(folder.path(u"bin"_s), prompts);
    QVERIFY(menuLayout(window).contains(u"file|Beside"_s));
}

void TestMainWindow::countsFollowEveryChange() {
    Folder folder;
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    // The changes go straight to the model, with no menu command involved, so the panels can be
    // right only if the window listens to the model.
    velmora::TableModel *model = window.listView()->tableModel();

    for (int c = 0; c < 3; ++c)
        model->addColumn(u"c%1"_s.arg(c));
    for (int e = 0; e < 12; ++e)
        model->addEntry({u"e%1"_s.arg(e)});
    QCOMPARE(window.panelText(1), u"Columns: 3"_s);
    QCOMPARE(window.panelText(2), u"Entries: 12"_s);

    // 12 entries less one leave 11, and 3 columns less one leave 2.
    model->removeEntry(0);
    model->removeColumn(2);
    QCOMPARE(window.panelText(1), u"Columns: 2"_s);
    QCOMPARE(window.panelText(2), u"Entries: 11"_s);
    model->removeAllEntries();
    QCOMPARE(window.panelText(2), u"Entries: 0"_s);
}

void TestMainWindow::shortcutsReachTheirCommandsFromTheTable_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("item");

    QTest::newRow("Del") << int(Qt::Key_Delete) << int(Qt::NoModifier) << u"deleteentry"_s;
    QTest::newRow("Shift+Del") << int(Qt::Key_Delete) << int(Qt::ShiftModifier)
                               << u"deletecolumnbtn"_s;
    QTest::newRow("Ctrl+Ins") << int(Qt::Key_Insert) << int(Qt::ControlModifier) << u"newcolumn"_s;
    QTest::newRow("Shift+Ins") << int(Qt::Key_Insert) << int(Qt::ShiftModifier) << u"newentrybtn"_s;
    QTest::newRow("Alt+Backspace")
        << int(Qt::Key_Backspace) << int(Qt::AltModifier) << u"deleteall"_s;
    // In many programs Ctrl+A selects everything, and a focused view might claim it for that. Here
    // it has to reach the save command, while selecting all is on Ctrl+Shift+A.
    QTest::newRow("Ctrl+A is save as")
        << int(Qt::Key_A) << int(Qt::ControlModifier) << u"savetableas"_s;
    QTest::newRow("Ctrl+S") << int(Qt::Key_S) << int(Qt::ControlModifier) << u"savetable"_s;
    QTest::newRow("Ctrl+E") << int(Qt::Key_E) << int(Qt::ControlModifier) << u"editentrybtn"_s;
    const int ctrlShift = int(Qt::ControlModifier | Qt::ShiftModifier);
    QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << u"copybtn"_s;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << u"cutbtn"_s;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << u"pastebtn"_s;
    QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << ctrlShift << u"copywithtitlesbtn"_s;
    QTest::newRow("Ctrl+Shift+A") << int(Qt::Key_A) << ctrlShift << u"selectallbtn"_s;
    QTest::newRow("Ctrl+Shift+Ins") << int(Qt::Key_Insert) << ctrlShift << u"insertentrybtn"_s;
}

// A focused widget sees a key before the menu does and may keep it for itself. Each row sends one
// key to the table and expects the menu item to fire regardless.
void TestMainWindow::shortcutsReachTheirCommandsFromTheTable() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, item);

    Folder folder;
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    // Dialogs of the edit commands are not run at all, since an open one would block the test.
    window.editCommands().setDialogRunner([](QDialog &) {});
    velmora::TableModel *model = window.listView()->tableModel();
    // Gives the commands something to work on: columns, entries, a selected entry and clipboard
    // text. A disabled action ignores its shortcut, so an empty table could make a row fail for
    // the wrong reason.
    model->addColumn(u"Name"_s);
    model->addColumn(u"Phone"_s);
    model->addEntry({u"Ann"_s, u"555"_s});
    model->addEntry({u"Bob"_s});
    window.listView()->selectEntry(1);
    QGuiApplication::clipboard()->setText(u"Cy\t1"_s); // something to paste

    window.show();
    window.activateWindow();
    // Shortcuts work only in the active window, and activation and focus may arrive late, so both
    // are awaited before the key is sent.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    window.listView()->setFocus();
    QTRY_VERIFY(window.listView()->hasFocus());

    QSignalSpy triggered(action(window, item), &QAction::triggered);
    QTest::keyClick(window.listView(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Exactly one: if two enabled items shared a shortcut, Qt would treat it as ambiguous and
    // trigger neither, giving 0.
    QCOMPARE(triggered.size(), 1);
}

void TestMainWindow::droppedFileOpensLikeOpenTable() {
    Folder folder;
    // Each cell is followed by a tab, so a line with two tabs has two cells and the last tab
    // starts no third column. Bob's second cell is empty, yet his line still counts as an entry.
    folder.write(u"t.vmd"_s, "Name\tPhone\t\r\nAnn\t555\t\r\nBob\t\t\r\n");
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(folder.path(u"t.vmd"_s))});
    // The events are built by hand and sent straight to the window, so no real drag is needed.
    // They only point to the mime data, which must therefore outlive them.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&window, &drop);

    // Panel 3 has the full path and panel 4 the bare file name, and the first entry is selected,
    // as after opening through the menu.
    QCOMPARE(window.panelText(3), folder.path(u"t.vmd"_s));
    QCOMPARE(window.panelText(4), u"t.vmd"_s);
    QCOMPARE(window.panelText(1), u"Columns: 2"_s);
    QCOMPARE(window.panelText(2), u"Entries: 2"_s);
    QCOMPARE(window.listView()->selectedEntry(), 0);

    // Dropping something that is not a file is refused.
    QMimeData text;
    text.setText(u"hello"_s);
    QDragEnterEvent refused(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    // Cleared beforehand, so that an accepted event afterwards could only be the window's doing.
    refused.ignore();
    QApplication::sendEvent(&window, &refused);
    QVERIFY(!refused.isAccepted());
}

void TestMainWindow::viewFillsTheWindow() {
    Folder folder;
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Growing and then shrinking shows that the view follows in both directions. The width is
    // polled because a resize may take effect only after further events; by then the height has to
    // fit as well.
    for (const QSize size : {QSize(700, 500), QSize(320, 240)}) {
        window.resize(size);
        QTRY_COMPARE(window.listView()->width(), window.centralWidget()->width());
        QCOMPARE(window.listView()->height(), window.centralWidget()->height());
        QCOMPARE(window.listView()->pos(), QPoint(0, 0));
    }
}

// Supplies main() with a QApplication, which the widgets need. The .moc file has to be included
// after the class, because a Q_OBJECT class defined in a .cpp file gets its generated code that
// way.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
