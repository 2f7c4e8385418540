/*
 * Drives New, Open, Save and Save as with scripted answers and compares the panel texts, the table
 * in memory, the files on disk and the dialogs asked. Each case builds its own Fixture with a
 * temporary folder, queues answers in prompts before it runs a command, and reads prompts.asked
 * afterwards. A file dialog with no queued answer counts as cancelled. The answers are used up in
 * order, so a case must queue them in the order the dialogs come.
 */
#include "dialogfixture.h"
#include "scriptedprompts.h"

#include "settings/fixedtexts.h"
#include "table/filecommands.h"
#include "table/tablefile.h"
#include "table/tablemodel.h"
#include "table/tableview.h"
#include "table/windowcontext.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using velmora::msgbox::resultNo;
using velmora::msgbox::resultYes;

namespace {

// A table view with the commands over it, in a folder of its own.
struct Fixture : DialogFixture {
    // A pointer, so that a case can put in commands with another start folder, as the one with the
    // read-only program folder does.
    std::unique_ptr<velmora::FileCommands> files;
    // Another name for the folder of the base fixture, not a second folder.
    QTemporaryDir &dir = folder;

    Fixture() { files = std::make_unique<velmora::FileCommands>(context, dir.path()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Runs the command named "new", "open", "save" or "saveas".
    void run(const QString &command) {
        // Save as takes every name not listed before it, so a misspelled command runs it too.
        if (command == u"new")
            files->newTable();
        else if (command == u"open")
            files->openTable();
        else if (command == u"save")
            files->saveTable();
        else
            files->saveTableAs();
    }

    // 3 columns and 10 entries; entry i is "e<i>".
    void fill() {
        for (const QString &title : {u"A"_s, u"B"_s, u"C"_s})
            model.addColumn(title);
        for (int i = 0; i < 10; ++i)
            model.addEntry({u"e%1"_s.arg(i), u"b%1"_s.arg(i), u"c%1"_s.arg(i)});
    }

    // Opened without the Text flag, so the \r\n in the bytes reaches the disk as given on every
    // platform. If the open fails, QVERIFY leaves only this helper and the calling test runs on.
    void writeFile(const QString &name, const QByteArray &bytes) const {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // A file that cannot be opened reads as empty bytes, the same as an empty file, so callers
    // compare with content that is not empty.
    QByteArray readFile(const QString &name) const {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// What the path panel shows while the table has no file; the name panel shows defaultName then.
const QString unsaved = u"Table not saved"_s;
const QString defaultName = velmora::fixedtexts::defaultFileName.toString();

} // namespace

class TestFileCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commands_data();
    void commands();
    void dialogsAskWithTitleFolderAndFilters_data();
    void dialogsAskWithTitleFolderAndFilters();
    void newTableAsksOnceAndThenSaveAsksAgain();
    void nameWithoutExtensionIsUsedAsTyped();
    void failedReadShowsOneMessageAndNamesTheFile_data();
    void failedReadShowsOneMessageAndNamesTheFile();
    void failedWriteShowsOneMessageAndKeepsTheTable();
    void dialogsStartBesideTheTableWhenTheProgramFolderIsReadOnly();
    void csvSavesAsCsvUntilSaveAsChoosesTheTableFile();
    void openingCsvTellsOnceWhatTheTableShowsOtherwise_data();
    void openingCsvTellsOnceWhatTheTableShowsOtherwise();
};

// With no program folder to start in (it cannot be written), the dialogs start in
// the folder of the current table, else in the user's documents.
void TestFileCommands::dialogsStartBesideTheTableWhenTheProgramFolderIsReadOnly() {
    Fixture fx;
    fx.files = std::make_unique<velmora::FileCommands>(fx.context, QString());
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Creates tables and tables/more in one call. Both must exist beforehand, because a save into
    // a missing folder fails.
    QVERIFY(QDir(fx.dir.path()).mkpath(u"tables/more"_s));
    fx.writeFile(u"tables/t.vmd"_s, "A\t\r\nx\t\r\n"_ba);

    // One answer for each of the four dialogs below; an empty string cancels. The cancelled ones
    // are there only to record the folder in which they start.
    fx.prompts.fileAnswers = {fx.path(u"tables/t.vmd"_s), QString(),
                              fx.path(u"tables/more/u.vmd"_s), QString()};
    fx.files->openTable();   // from the documents, chooses tables/t.vmd
    fx.files->openTable();   // now beside it; cancelled
    fx.files->saveTableAs(); // moves the table to tables/more
    fx.files->saveTableAs(); // beside the new file; cancelled
    // Four records for four calls also means that no message came between them, so the indexes
    // below match the order of the calls.
    QCOMPARE(fx.prompts.asked.size(), 4);
    // Qt may return an empty documents folder, and the home folder is expected then.
    QCOMPARE(fx.prompts.asked[0].folder, documents.isEmpty() ? QDir::homePath() : documents);
    QCOMPARE(fx.prompts.asked[1].folder, fx.path(u"tables"_s));
    QCOMPARE(fx.prompts.asked[2].folder, fx.path(u"tables"_s));
    QCOMPARE(fx.prompts.asked[3].folder, fx.path(u"tables/more"_s));
}

// The state table of the four commands: from a table with or without a file, the
// command with its answers gives the panels, the table and the file on disk.
void TestFileCommands::commands_data() {
    // A row's panel3 decides whether the table has a file afterwards. A row without writtenFile
    // says that the command writes nothing, which is checked on old.vmd when the table started
    // with that file.
    QTest::addColumn<bool>("startWithFile");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");         // to a message box, or 0
    QTest::addColumn<QString>("chosenFile"); // answer to a file dialog, empty = cancel
    QTest::addColumn<QString>("panel3");     // file name in the folder, or empty = unsaved
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("writtenFile"); // the file that must now hold the table

    // Yes empties the table and takes its file away, but old.vmd itself must stay on disk
    // untouched.
    QTest::newRow("new, yes") << true << u"new"_s << resultYes << QString() << QString() << 0
                              << QString();
    QTest::newRow("new, no") << true << u"new"_s << resultNo << QString() << u"old.vmd"_s << 10
                             << QString();
    QTest::newRow("open, chosen") << false << u"open"_s << 0 << u"two.vmd"_s << u"two.vmd"_s << 2
                                  << QString();
    QTest::newRow("open, cancelled")
        << true << u"open"_s << 0 << QString() << u"old.vmd"_s << 10 << QString();
    QTest::newRow("save without file, chosen")
        << false << u"save"_s << 0 << u"new.vmd"_s << u"new.vmd"_s << 10 << u"new.vmd"_s;
    QTest::newRow("save without file, cancelled")
        << false << u"save"_s << 0 << QString() << QString() << 10 << QString();
    QTest::newRow("save with file")
        << true << u"save"_s << 0 << QString() << u"old.vmd"_s << 10 << u"old.vmd"_s;
    // The table moves to the chosen file: the panels name moved.vmd and later saves go there.
    QTest::newRow("save as with file, chosen")
        << true << u"saveas"_s << 0 << u"moved.vmd"_s << u"moved.vmd"_s << 10 << u"moved.vmd"_s;
    QTest::newRow("save as without file, chosen")
        << false << u"saveas"_s << 0 << u"new.vmd"_s << u"new.vmd"_s << 10 << u"new.vmd"_s;
    QTest::newRow("save as, cancelled")
        << true << u"saveas"_s << 0 << QString() << u"old.vmd"_s << 10 << QString();
}

void TestFileCommands::commands() {
    QFETCH(bool, startWithFile);
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(QString, chosenFile);
    QFETCH(QString, panel3);
    QFETCH(int, entries);
    QFETCH(QString, writtenFile);

    Fixture fx;
    // In a table file a TAB ends each field and \r\n each line, titles first. This one has 2
    // columns and 2 entries, Bob's phone being empty, which gives the 2 entries of the row "open,
    // chosen".
    fx.writeFile(u"two.vmd"_s, "Name\tPhone\t\r\nAnn\t555\t\r\nBob\t\t\r\n");
    fx.fill();
    if (startWithFile) {
        fx.prompts.fileAnswers = {fx.path(u"old.vmd"_s)};
        fx.files->saveTableAs();
        // Save as has just written the full table here. Replacing it with "stale" makes a write by
        // the tested command visible, and equally shows when a command wrongly wrote.
        fx.writeFile(u"old.vmd"_s, "stale");
        fx.prompts.asked.clear();
    }
    // Moves the selection off entry 0, so that the check after Open can see it go back there.
    fx.view.selectEntry(5);
    if (answer)
        fx.prompts.messageAnswers = {answer};
    if (!chosenFile.isEmpty())
        fx.prompts.fileAnswers = {fx.path(chosenFile)};

    fx.run(command);

    // An empty panel3 means a table without a file: hasFile is false, the path panel says so and
    // the name panel shows the default name.
    QCOMPARE(fx.files->hasFile(), !panel3.isEmpty());
    QCOMPARE(fx.files->pathPanelText(), panel3.isEmpty() ? unsaved : fx.path(panel3));
    QCOMPARE(fx.files->namePanelText(), panel3.isEmpty() ? defaultName : panel3);
    QCOMPARE(fx.model.table().entryCount(), entries);
    // New table keeps the columns; only Open replaces them.
    QCOMPARE(fx.model.table().columnCount(), command == u"open" && !chosenFile.isEmpty() ? 2 : 3);
    if (command == u"open")
        QCOMPARE(fx.view.selectedEntry(), 0); // also after a cancel
    // The expected bytes come from the table in memory, so the file must match what the window
    // holds. Without a file to be written, old.vmd must still read "stale".
    if (!writtenFile.isEmpty())
        QCOMPARE(fx.readFile(writtenFile), velmora::tablefile::toBytes(fx.model.table()));
    else if (startWithFile)
        QCOMPARE(fx.readFile(u"old.vmd"_s), QByteArray("stale"));
    // Only New table asks a question; nothing failed, so nothing else was shown.
    QCOMPARE(fx.prompts.messages().size(), command == u"new" ? 1 : 0);
}

// The enum kind is stored as int, and titleKey is the key under which the title is kept, not the
// title itself.
void TestFileCommands::dialogsAskWithTitleFolderAndFilters_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("titleKey");
    QTest::addColumn<QStringList>("filters");

    // Open lists every file it reads; a save offers the two forms it writes.
    const QStringList openable{u"Tables and CSV files (*.vmd *.csv *.tsv *.txt)"_s,
                               u"Velmora Data tables (*.vmd)"_s, u"CSV files (*.csv *.tsv *.txt)"_s,
                               u"All files (*)"_s};
    // The order matters: a chosen or shown type is an index into this list, 0 for the table file
    // and 1 for CSV.
    const QStringList saveTypes{u"Velmora table (*.vmd)"_s, u"CSV (*.csv)"_s};
    QTest::newRow("open") << u"open"_s << int(ScriptedPrompts::Asked::OpenFile)
                          << velmora::key::opentabletitle_comdialog.toString() << openable;
    QTest::newRow("save") << u"save"_s << int(ScriptedPrompts::Asked::SaveFile)
                          << velmora::key::savetabletitle_comdialog.toString() << saveTypes;
    QTest::newRow("save as") << u"saveas"_s << int(ScriptedPrompts::Asked::SaveFile)
                             << velmora::key::savetableastitle_comdialog.toString() << saveTypes;
    QTest::newRow("new") << u"new"_s << int(ScriptedPrompts::Asked::Message)
                         << velmora::key::newtabletitle.toString() << QStringList();
}

// Titles and the question come from the kept texts, in the start-up language.
void TestFileCommands::dialogsAskWithTitleFolderAndFilters() {
    QFETCH(QString, command);
    QFETCH(int, kind);
    QFETCH(QString, titleKey);
    QFETCH(QStringList, filters);

    Fixture fx;
    fx.kept.keep(titleKey, u"Titel \u00FC"_s);
    fx.kept.keep(velmora::key::newtableprompt, u"Neue Tabelle?"_s);
    // No answer is queued, so the dialog ends without a choice, but it is still recorded with all
    // it was asked with.
    fx.run(command);

    QCOMPARE(fx.prompts.asked.size(), 1);
    const ScriptedPrompts::Asked &asked = fx.prompts.asked.first();
    QCOMPARE(int(asked.kind), kind);
    QCOMPARE(asked.title, u"Titel \u00FC"_s);
    // A message carries a text and flags, a file dialog a start folder and filters, so each kind
    // has its own checks.
    if (kind == ScriptedPrompts::Asked::Message) {
        QCOMPARE(asked.text, u"Neue Tabelle?"_s);
        QCOMPARE(asked.flags, velmora::msgbox::confirmation);
    } else {
        QCOMPARE(asked.folder, fx.dir.path());
        QCOMPARE(asked.filters, filters);
    }
}

// Save asks for a name only while the table has no file, and New table takes the file away. That
// makes three dialogs in all: the first save, the question of New table and the save after it.
void TestFileCommands::newTableAsksOnceAndThenSaveAsksAgain() {
    Fixture fx;
    fx.fill();
    fx.prompts.fileAnswers = {fx.path(u"first.vmd"_s)};
    fx.files->saveTable();
    fx.files->saveTable(); // writes to the same file without asking
    QCOMPARE(fx.prompts.asked.size(), 1);

    fx.prompts.messageAnswers = {resultYes};
    fx.files->newTable();
    QCOMPARE(fx.files->pathPanelText(), unsaved);
    fx.prompts.fileAnswers = {fx.path(u"second.vmd"_s)};
    fx.files->saveTable();
    QCOMPARE(fx.prompts.asked.size(), 3);
    QCOMPARE(fx.prompts.asked.last().kind, ScriptedPrompts::Asked::SaveFile);
    // New table dropped the 10 entries but kept the columns, so only the title line is written.
    QCOMPARE(fx.readFile(u"second.vmd"_s), QByteArray("A\tB\tC\t\r\n"));
    // The model is empty by now, so the expected table is built afresh with the same content as
    // fill(). It shows that neither New table nor the second save touched the first file.
    QCOMPARE(fx.readFile(u"first.vmd"_s), velmora::tablefile::toBytes([] {
                 velmora::Table t;
                 for (const QString &title : {u"A"_s, u"B"_s, u"C"_s})
                     t.addColumn(title);
                 for (int i = 0; i < 10; ++i)
                     t.addEntry(QStringList{u"e%1"_s.arg(i), u"b%1"_s.arg(i), u"c%1"_s.arg(i)});
                 return t;
             }()));
}

void TestFileCommands::nameWithoutExtensionIsUsedAsTyped() {
    Fixture fx;
    fx.fill();
    fx.prompts.fileAnswers = {fx.path(u"x"_s)};
    fx.files->saveTable();
    // Both names are checked, since an added extension would leave x missing and x.vmd in its
    // place.
    QVERIFY(QFile::exists(fx.path(u"x"_s)));
    QVERIFY(!QFile::exists(fx.path(u"x.vmd"_s)));
    QCOMPARE(fx.files->namePanelText(), u"x"_s);
}

void TestFileCommands::failedReadShowsOneMessageAndNamesTheFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("create");

    QTest::newRow("missing file") << u"missing.vmd"_s << false;
    // The file opens without trouble, yet a file with no bytes counts as a failed read.
    QTest::newRow("empty file") << u"empty.vmd"_s << true;
    // Here create is false because the test makes a folder of that name instead of a file.
    QTest::newRow("a folder") << u"folder.vmd"_s << false;
}

void TestFileCommands::failedReadShowsOneMessageAndNamesTheFile() {
    QFETCH(QString, name);
    QFETCH(bool, create);

    Fixture fx;
    // Starts with 3 columns and 10 entries, so the zero counts below show that a failed read
    // clears the table rather than keeping the old one.
    fx.fill();
    if (create)
        fx.writeFile(name, QByteArray());
    if (name == u"folder.vmd")
        QVERIFY(QDir(fx.dir.path()).mkdir(name));
    fx.prompts.fileAnswers = {fx.path(name)};
    fx.files->openTable();

    const QList<ScriptedPrompts::Asked> messages = fx.prompts.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].flags, velmora::msgbox::failure);
    QCOMPARE(messages[0].title, u"Velmora"_s);
    QVERIFY(!messages[0].text.isEmpty());
    QCOMPARE(fx.model.table().columnCount(), 0);
    QCOMPARE(fx.model.table().entryCount(), 0);
    // The panels name the file that could not be read, not the unsaved state.
    QCOMPARE(fx.files->pathPanelText(), fx.path(name));
    QCOMPARE(fx.files->namePanelText(), name);
}

void TestFileCommands::failedWriteShowsOneMessageAndKeepsTheTable() {
    Fixture fx;
    fx.fill();
    // The parent folder does not exist and saving does not create it, so the write fails.
    const QString target = fx.path(u"no-such-folder/t.vmd"_s);
    fx.prompts.fileAnswers = {target};
    fx.files->saveTableAs();

    const QList<ScriptedPrompts::Asked> messages = fx.prompts.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].flags, velmora::msgbox::failure);
    QCOMPARE(messages[0].title, u"Velmora"_s);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(fx.model.table().entryCount(), 10);
    // The panels take the chosen file anyway; a later Save tries it again.
    QCOMPARE(fx.files->pathPanelText(), target);
    fx.files->saveTable();
    QCOMPARE(fx.prompts.messages().size(), 2);
    // One file dialog and two messages: the second save failed again but did not ask for a name.
    QCOMPARE(fx.prompts.asked.size(), 3);
}

// A table opened from CSV saves as CSV in the same form; Save as's file type decides
// the form from then on.
void TestFileCommands::csvSavesAsCsvUntilSaveAsChoosesTheTableFile() {
    Fixture fx;
    // The separator is a semicolon. A field that holds it stands in quotes, and a quote inside a
    // field is doubled, so the last line reads as Bo "B" and an empty note.
    fx.writeFile(u"list.csv"_s, "Name;Note\r\nAnn;\"a;b\"\r\n\"Bo \"\"B\"\"\";\r\n"_ba);
    fx.prompts.fileAnswers = {fx.path(u"list.csv"_s)};
    fx.files->openTable();
    QCOMPARE(fx.model.table().columnCount(), 2);
    QCOMPARE(fx.model.table().entryCount(), 2);
    QCOMPARE(fx.model.table().text(1, 0), u"Bo \"B\""_s);
    QCOMPARE(fx.prompts.messages().size(), 0);

    fx.model.setText(0, 1, u"c;d"_s);
    fx.files->saveTable();
    // The new text c;d holds the separator and so is quoted again; all other bytes stay as they
    // were, separator and line ends included.
    QCOMPARE(fx.readFile(u"list.csv"_s), "Name;Note\r\nAnn;\"c;d\"\r\n\"Bo \"\"B\"\"\";\r\n"_ba);

    // Save as shows the CSV type first; the table file type writes a table file.
    fx.prompts.fileAnswers = {fx.path(u"list.vmd"_s)};
    fx.prompts.filterAnswers = {0};
    fx.files->saveTableAs();
    // The dialog came up with type 1, CSV, because the table was still a CSV file at that moment.
    QCOMPARE(fx.prompts.shownFilters.last(), 1);
    QCOMPARE(fx.readFile(u"list.vmd"_s), velmora::tablefile::toBytes(fx.model.table()));
    // The first ten bytes are the two titles, each closed by a TAB, so the separator is no longer
    // the semicolon.
    QCOMPARE(fx.readFile(u"list.vmd"_s).left(10), "Name\tNote\t"_ba);

    // From a table file, the CSV type writes commas whatever the name.
    fx.prompts.fileAnswers = {fx.path(u"again.data"_s)};
    fx.prompts.filterAnswers = {1};
    fx.files->saveTableAs();
    // The table file saved before is now the current form, so the dialog starts on type 0.
    QCOMPARE(fx.prompts.shownFilters.last(), 0);
    // With commas as separator, c;d needs no quotes any more, while Bo "B" still does. His empty
    // note leaves the comma at the end of the line.
    QCOMPARE(fx.readFile(u"again.data"_s), "Name,Note\r\nAnn,c;d\r\n\"Bo \"\"B\"\"\",\r\n"_ba);
    fx.files->saveTable();
    // One open and two Save as dialogs; the plain save before this asked nothing and kept the
    // comma form.
    QCOMPARE(fx.prompts.asked.size(), 3);
    QCOMPARE(fx.readFile(u"again.data"_s), "Name,Note\r\nAnn,c;d\r\n\"Bo \"\"B\"\"\",\r\n"_ba);
}

void TestFileCommands::openingCsvTellsOnceWhatTheTableShowsOtherwise_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("told"); // parts of the one message, or none

    QTest::newRow("clean") << "a,b\n1,2\n"_ba << QStringList();
    QTest::newRow("line break in a field")
        << "a,b\n1,\"x\ny\"\n"_ba
        << QStringList{u"Some fields in t.csv hold tabs or line breaks"_s};
    QTest::newRow("unclosed quote")
        << "a,b\n1,2\n3,\"4\n5,6\n"_ba << QStringList{u"In t.csv, the quote opened on line 3"_s};
    QTest::newRow("stray quote and a TAB")
        << "a,b\n\"x\ty\",2\n3,4\"\n"_ba
        << QStringList{u"In t.csv, line 3 holds a quote"_s, u"Some fields in t.csv hold tabs"_s};
}

void TestFileCommands::openingCsvTellsOnceWhatTheTableShowsOtherwise() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, told);
    Fixture fx;
    fx.writeFile(u"t.csv"_s, bytes);
    fx.prompts.fileAnswers = {fx.path(u"t.csv"_s)};
    fx.files->openTable();
    // Each row has two titles, and the odd fields must not change the number of columns.
    QCOMPARE(fx.model.table().columnCount(), 2);
    const QList<ScriptedPrompts::Asked> messages = fx.prompts.messages();
    // Must come before messages[0] is read, since a failed check ends the test here.
    QCOMPARE(messages.size(), told.isEmpty() ? 0 : 1);
    for (const QString &part : told)
        QVERIFY2(messages[0].text.contains(part), qPrintable(messages[0].text));
    // A warning and not a failure, because the table was opened all the same.
    if (!told.isEmpty())
        QCOMPARE(messages[0].flags, velmora::msgbox::warning);
}

// The fixture holds a table view, so the tests need a GUI application.
QTEST_MAIN(TestFileCommands)
#include "tst_filecommands.moc"
