#include "asnobody.h"
#include "filebytes.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "settings/fixedtexts.h"
#include "table/filecommands.h"
#include "table/tablefile.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

using namespace Qt::StringLiterals;
using velmora::MainWindow;

namespace {

using filebytes::randomBytes;
using filebytes::read;
using filebytes::write;

// Answers the open dialog, then removes the chosen file before the program reads it.
class VanishingPrompts : public ScriptedPrompts {
public:
    QString removeAfterDialog;

    QString openFileName(const QString &title, const QString &folder,
                         const QStringList &filters) override {
        const QString path = ScriptedPrompts::openFileName(title, folder, filters);
        if (!removeAfterDialog.isEmpty())
            QFile::remove(removeAfterDialog);
        return path;
    }
};

// Stands between the writer and its file and takes only `budget` bytes, then fails
// as a full disk does.
class FullDisk : public QIODevice {
public:
    FullDisk(QIODevice &file, qint64 budget) : m_file(file), m_budget(budget) {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override {
        const qint64 taken = std::min(size, m_budget);
        if (taken > 0 && m_file.write(data, taken) != taken)
            return -1;
        m_budget -= taken;
        if (taken < size)
            setErrorString(u"No space left on device"_s);
        return taken > 0 ? taken : -1;
    }

private:
    QIODevice &m_file;
    qint64 m_budget;
};

// The table as shown: the titles, and per entry the fields that have a column (its
// own text alone when there are no columns).
struct Shown {
    QStringList titles;
    QList<QStringList> entries;
    bool operator==(const Shown &) const = default;
};

Shown shown(const velmora::Table &table) {
    Shown out;
    for (int c = 0; c < table.columnCount(); ++c)
        out.titles.append(table.columnTitle(c));
    const int fields = std::max(table.columnCount(), 1);
    for (qsizetype row = 0; row < table.entryCount(); ++row) {
        QStringList entry = table.fields(row);
        entry.resize(fields);
        out.entries.append(entry);
    }
    return out;
}

bool holdsReplacementCharacter(const Shown &table) {
    auto replaced = [](const QString &text) { return text.contains(QChar::ReplacementCharacter); };
    if (std::any_of(table.titles.begin(), table.titles.end(), replaced))
        return true;
    for (const QStringList &entry : table.entries) {
        if (std::any_of(entry.begin(), entry.end(), replaced))
            return true;
    }
    return false;
}

// The start of a PNG image: signature and header chunk, then compressed-looking data.
QByteArray image() {
    static constexpr char header[] =
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0\0\0\x01\0\x08\x06\0\0\0";
    return QByteArray(header, sizeof(header) - 1) + randomBytes(64 * 1024, 7);
}

QByteArray wideTable(int columns) {
    QByteArray bytes;
    for (int c = 0; c < columns; ++c)
        bytes += "c" + QByteArray::number(c) + '\t';
    bytes += "\r\n";
    for (int c = 0; c < columns; ++c)
        bytes += "v" + QByteArray::number(c) + '\t';
    return bytes + "\r\n";
}

QByteArray longLine(qsizetype size) {
    return "Notes\tMore\t\r\n" + QByteArray(size / 2, 'a') + '\t' + QByteArray(size / 2, 'b') +
           "\t\r\n";
}

// Enough entries that the writer formats them on helper threads while it writes.
QByteArray manyEntries(int entries) {
    QByteArray bytes = "Name\tText\t\r\n";
    bytes.reserve(entries * 48);
    for (int i = 0; i < entries; ++i)
        bytes += "entry " + QByteArray::number(i) + "\tsome words of text for the entry\t\r\n";
    return bytes;
}

const QByteArray smallTable = "Name\tPhone\t\r\nAnn\t555\t\r\nBob\t\t\r\n";
const QByteArray oldFile = "Old\t\r\nkept as it was\t\r\n";

// A folder path of exactly `length` characters under `base`, in names a file system
// accepts.
QString deepPath(const QString &base, int length) {
    QString path = base;
    while (length - path.size() > 202)
        path += u'/' + QString(200, u'd');
    return path + u'/' + QString(length - path.size() - 1, u'd');
}

// The main window on a program folder of its own, shown, with the work folder
// `files` for the table files.
struct Window {
    QTemporaryDir program;
    QTemporaryDir files;
    VanishingPrompts prompts;
    std::unique_ptr<MainWindow> window;

    Window() {
        window = std::make_unique<MainWindow>(program.path(), prompts);
        window->show();
    }

    QString path(const QString &name) const { return files.filePath(name); }
    const velmora::Table &table() const { return window->listView()->tableModel()->table(); }

    void run(const QString &command, const QString &chosen) {
        if (!chosen.isNull())
            prompts.fileAnswers.append(chosen);
        window->findChild<QAction *>(command)->trigger();
        // Let the view lay out and paint what it now holds.
        window->grab();
    }
};

// The one failure message: stop icon, the program's title, the reason and the file.
void verifyOneFailure(const ScriptedPrompts &prompts, const QString &reason, const QString &path) {
    const QList<ScriptedPrompts::Asked> messages = prompts.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].flags, velmora::msgbox::failure);
    QCOMPARE(messages[0].title, velmora::fixedtexts::programTitle.toString());
    QVERIFY2(messages[0].text.startsWith(reason), qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains(QDir::toNativeSeparators(path)),
             qPrintable(messages[0].text));
}

// Model, view, table and status counts agree.
void verifyConsistent(Window &w) {
    const velmora::TableModel *model = w.window->listView()->tableModel();
    const velmora::Table &table = w.table();
    QCOMPARE(model->columnCount(), table.columnCount());
    QCOMPARE(qsizetype(model->rowCount()), table.entryCount());
    QCOMPARE(w.window->listView()->horizontalHeader()->count(), table.columnCount());
    QCOMPARE(w.window->panelText(1), u"Columns: "_s + QString::number(table.columnCount()));
    QCOMPARE(w.window->panelText(2), u"Entries: "_s + QString::number(table.entryCount()));
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opening_data();
    void opening();
    void failedSaveKeepsTheOldFile_data();
    void failedSaveKeepsTheOldFile();
    void savingToAPathOf4000Characters();
};

void TestHostileFiles::opening_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<QString>("reason"); // of the one message; empty = no message
    QTest::addColumn<int>("columns");    // -1 = whatever the bytes make
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("lastTitle"); // null = not checked
    QTest::addColumn<QString>("firstText");

    const QString none;
    QTest::newRow("image") << u"file"_s << image() << false << none << -1 << -1 << none << none;
    QTest::newRow("NUL bytes inside fields")
        << u"file"_s << QByteArray("Name\tNo\0tes\t\r\nA\0nn\t5\0\0 5\t\r\n\0\t\0\t\r\n", 33)
        << false << none << 2 << 2 << u"No\0tes"_s << u"A\0nn"_s;
    QTest::newRow("invalid UTF-8 among Windows-1252")
        << u"file"_s << QByteArray("Caf\xE9\tNa\xC3\xAFve\t\r\n\xC3\x28\t\x80uro\t\r\n") << false
        << none << 2 << 1 << u"Na\u00C3\u00AFve"_s << u"\u00C3("_s;
    QTest::newRow("a single line of 50 MB") << u"50 MB line"_s << QByteArray() << false << none << 2
                                            << 1 << u"More"_s << QString(25'000'000, u'a');
    QTest::newRow("a header of 100,000 columns") << u"100,000 columns"_s << QByteArray() << false
                                                 << none << 100'000 << 1 << u"c99999"_s << u"v0"_s;
    QTest::newRow("only CRs") << u"file"_s << QByteArray(100'000, '\r') << false << none << 0 << 0
                              << none << none;
    QTest::newRow("only TABs") << u"file"_s << QByteArray(5000, '\t') << false << none << 5000 << 0
                               << none << none;
    QTest::newRow("a directory") << u"directory"_s << QByteArray() << false
                                 << u"Path/File access error"_s << 0 << 0 << none << none;
    QTest::newRow("no read permission") << u"unreadable"_s << smallTable << true
                                        << u"Permission denied"_s << 0 << 0 << none << none;
    QTest::newRow("gone between the dialog and the read")
        << u"vanishing"_s << smallTable << false << u"File not found"_s << 0 << 0 << none << none;
    QTest::newRow("a path of 4,000 characters")
        << u"deep"_s << smallTable << false << none << 2 << 2 << u"Phone"_s << u"Ann"_s;
    QTest::newRow("a path beyond the system's limit")
        << u"too deep"_s << smallTable << false << u"Path not found"_s << 0 << 0 << none << none;
}

// Opening any of these files ends with one clear message where the read fails, a
// table that model, view and status bar agree on, and panels naming the file; the
// table then saves and reads back as the same table.
void TestHostileFiles::opening() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, asNobody);
    QFETCH(QString, reason);
    QFETCH(int, columns);
    QFETCH(int, entries);
    QFETCH(QString, lastTitle);
    QFETCH(QString, firstText);
    if (asNobody && asnobody::needed())
        return asnobody::runCurrentRow();

    Window w;
    QString path = w.path(u"hostile.vmd"_s);
    if (kind == u"directory") {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == u"deep" || kind == u"too deep") {
        const QString folder = deepPath(w.files.path(), kind == u"deep" ? 3988 : 5000);
        path = folder + u"/hostile.vmd"_s;
        if (kind == u"deep") {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(path.size(), 4000);
            QVERIFY(write(path, bytes));
        }
    } else {
        // The large files are made here, so that other rows do not hold them.
        if (kind == u"50 MB line")
            bytes = longLine(50'000'000);
        else if (kind == u"100,000 columns")
            bytes = wideTable(100'000);
        QVERIFY(write(path, bytes));
    }
    if (kind == u"unreadable")
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    if (kind == u"vanishing")
        w.prompts.removeAfterDialog = path;

    w.run(u"opentable"_s, path);

    if (reason.isEmpty())
        QVERIFY2(w.prompts.messages().isEmpty(), qPrintable(w.prompts.messages().value(0).text));
    else
        verifyOneFailure(w.prompts, reason, path);
    QCOMPARE(w.window->panelText(3), QDir::toNativeSeparators(path));
    QCOMPARE(w.window->panelText(4), QFileInfo(path).fileName());
    verifyConsistent(w);
    if (columns >= 0)
        QCOMPARE(w.table().columnCount(), columns);
    if (entries >= 0)
        QCOMPARE(w.table().entryCount(), entries);
    if (!lastTitle.isNull())
        QCOMPARE(w.table().columnTitle(w.table().columnCount() - 1), lastTitle);
    if (!firstText.isNull())
        QCOMPARE(w.table().text(0, 0), firstText);
    if (w.table().entryCount() > 0 && w.table().columnCount() > 0)
        QCOMPARE(w.window->listView()->selectedEntry(), 0);
    const Shown before = shown(w.table());
    // Bytes that are not UTF-8 are read as Windows-1252, never replaced.
    QVERIFY(!holdsReplacementCharacter(before));

    const QString copy = w.path(u"copy.vmd"_s);
    w.prompts.asked.clear();
    w.run(u"savetableas"_s, copy);
    QVERIFY2(w.prompts.messages().isEmpty(), qPrintable(w.prompts.messages().value(0).text));
    QVERIFY(shown(w.table()) == before);
    velmora::Table again;
    QVERIFY(velmora::tablefile::read(copy, again));
    QVERIFY(shown(again) == before);
}

void TestHostileFiles::failedSaveKeepsTheOldFile_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<QString>("reason");

    QTest::newRow("into a folder without write permission")
        << u"locked folder"_s << smallTable << true << u"Permission denied"_s;
    QTest::newRow("onto a read-only file")
        << u"read-only file"_s << smallTable << true << u"Permission denied"_s;
    QTest::newRow("onto a directory")
        << u"directory"_s << smallTable << false << u"Path/File access error"_s;
    QTest::newRow("beyond the system's path limit")
        << u"too deep"_s << smallTable << false << u"Path not found"_s;
    QTest::newRow("disk full after the first line")
        << u"full disk"_s << smallTable << false << u"No space left on device"_s;
    QTest::newRow("disk full half-way through a large table")
        << u"full disk"_s << manyEntries(400'000) << false << u"No space left on device"_s;
}

// A save that fails shows one message naming the file and the reason, leaves the
// old file byte for byte and no stray file beside it, and keeps the table.
void TestHostileFiles::failedSaveKeepsTheOldFile() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, table);
    QFETCH(bool, asNobody);
    QFETCH(QString, reason);
    if (asNobody && asnobody::needed())
        return asnobody::runCurrentRow();

    Window w;
    const QString source = w.path(u"source.vmd"_s);
    QVERIFY(write(source, table));
    w.run(u"opentable"_s, source);
    QVERIFY(w.prompts.messages().isEmpty());
    const Shown before = shown(w.table());

    QString target = w.path(u"old.vmd"_s);
    QString command = u"savetableas"_s;
    if (kind == u"locked folder") {
        QVERIFY(QDir().mkpath(w.path(u"locked"_s)));
        target = w.path(u"locked/old.vmd"_s);
        QVERIFY(write(target, oldFile));
        QVERIFY(::chmod(QFile::encodeName(w.path(u"locked"_s)).constData(), 0555) == 0);
    } else if (kind == u"read-only file") {
        QVERIFY(write(target, oldFile));
        QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                  QFileDevice::ReadOther));
    } else if (kind == u"directory") {
        QVERIFY(QDir().mkpath(target));
    } else if (kind == u"too deep") {
        target = deepPath(w.files.path(), 5000) + u"/old.vmd"_s;
    } else if (kind == u"full disk") {
        // Save table rewrites the file the table came from.
        target = source;
        command = u"savetable"_s;
        const qint64 budget = table.size() > (1 << 20) ? table.size() / 2 : 20;
        velmora::FileIoSettings full;
        full.wrapSaveDevice = [budget](QIODevice &file) {
            return std::make_unique<FullDisk>(file, budget);
        };
        w.window->fileCommands().setIoSettings(full);
    }
    // The work folder must be removable again, whatever the outcome.
    const auto unlock =
        qScopeGuard([&] { ::chmod(QFile::encodeName(w.path(u"locked"_s)).constData(), 0755); });
    const QByteArray oldBytes = read(target);
    const QStringList folderBefore = QDir(QFileInfo(target).path()).entryList(QDir::AllEntries);

    w.prompts.asked.clear();
    w.run(command, command == u"savetable" ? QString() : target);

    verifyOneFailure(w.prompts, reason, target);
    QCOMPARE(read(target), oldBytes);
    QCOMPARE(QDir(QFileInfo(target).path()).entryList(QDir::AllEntries), folderBefore);
    QVERIFY(shown(w.table()) == before);
    verifyConsistent(w);
    // As after any save, the panels name the chosen file, so Save table tries it again.
    QCOMPARE(w.window->panelText(3), QDir::toNativeSeparators(target));

    if (kind == u"full disk") {
        // With room again, the same command writes the whole table.
        w.window->fileCommands().setIoSettings({});
        w.prompts.asked.clear();
        w.run(command, QString());
        QVERIFY(w.prompts.messages().isEmpty());
        QCOMPARE(read(target), table);
    }
}

void TestHostileFiles::savingToAPathOf4000Characters() {
    Window w;
    const QString source = w.path(u"source.vmd"_s);
    QVERIFY(write(source, smallTable));
    w.run(u"opentable"_s, source);

    const QString folder = deepPath(w.files.path(), 3990);
    QVERIFY(QDir().mkpath(folder));
    const QString target = folder + u"/saved.vmd"_s;
    QCOMPARE(target.size(), 4000);
    w.run(u"savetableas"_s, target);
    QVERIFY(w.prompts.messages().isEmpty());
    QCOMPARE(read(target), smallTable);
    QCOMPARE(w.window->panelText(4), u"saved.vmd"_s);
    // Save table then writes there again without a dialog.
    w.window->listView()->tableModel()->addEntry({u"Cy"_s, u"7"_s});
    w.run(u"savetable"_s, QString());
    QVERIFY(w.prompts.messages().isEmpty());
    QCOMPARE(read(target), smallTable + "Cy\t7\t\r\n");
}

QTEST_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
