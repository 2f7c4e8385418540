/*
 * Starts the main window twice per data row over a program folder whose config.ini or language
 * file is damaged, unreadable, read-only or absent. The first start is compared with the values
 * the row expects, then a colour and its index are changed and the window is closed. The second
 * start shows whether that change was kept, and the bytes of both files are checked last. Before
 * each row, init points XDG_CONFIG_HOME at a new temporary folder, so nothing saved there by one
 * row reaches the next.
 */
#include "asnobody.h"
#include "filebytes.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "settings/colorpalette.h"
#include "settings/fixedtexts.h"
#include "table/tableview.h"

#include <QDir>
#include <QFile>
#include <QLabel>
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

// Gives true when chmod succeeds. The mode is set exactly as passed, because chmod does not apply
// the umask.
bool setMode(const QString &path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// Searches the labels at every depth of the Options dialog for the exact error text. A missing
// dialog also gives false, so the caller checks separately whether the dialog exists.
bool showsLoadError(const MainWindow &window) {
    if (!window.optionsDialog())
        return false;
    const QList<QLabel *> labels = window.optionsDialog()->findChildren<QLabel *>();
    return std::any_of(labels.begin(), labels.end(), [](const QLabel *label) {
        return label->text() == velmora::fixedtexts::errorOnLoad;
    });
}

// Names a language but no colour or grid, so the rows using it expect the same white background
// and visible grid as a start without settings.
const QByteArray german = "[Data]\r\nLanguage=Deutsch\r\n";
// Both values differ from what a start without readable settings shows, so the first start reveals
// whether the file was read.
const QByteArray stored = "[Data]\r\nBackground=255\r\nGridlines=0\r\n";
// Must equal the Background value in stored.
constexpr qint32 storedBackground = 255;

} // namespace

class TestHostileSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void startUpAndShutdown_data();
    void startUpAndShutdown();

private:
    // The per-user settings folder the program falls back on, fresh for each case.
    std::unique_ptr<QTemporaryDir> m_userConfig;
};

void TestHostileSettings::init() {
    m_userConfig = std::make_unique<QTemporaryDir>();
    // Must be set before a MainWindow is built. Both starts of a row share this folder, which is
    // how a change that cannot go into the program folder can still reach the second start.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_userConfig->path()));
}

void TestHostileSettings::startUpAndShutdown_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("config"); // empty = no config.ini
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<qint32>("background"); // at the first start
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("changeKept");        // the next start sees what was changed
    QTest::addColumn<bool>("settingsUntouched"); // config.ini byte for byte after shutdown
    QTest::addColumn<int>("languageMark");       // -1 no Options dialog, 0 unmarked, 1 marked

    const qint32 white = velmora::colorvalue::white;
    QTest::newRow("config.ini of random bytes")
        << u"config"_s << randomBytes(4096, 11) << false << white << true << true << false << -1;
    QTest::newRow("config.ini without read permission")
        << u"config mode 000"_s << stored << true << white << true << true << true << -1;
    // The one row where the change is lost: the second start is expected to show white and index 0
    // again, and config.ini keeps its bytes.
    QTest::newRow("config.ini that can be written but not read")
        << u"config mode 200"_s << stored << true << white << true << false << true << -1;
    // Read where it is; written to the user's folder, whose newer copy the next start reads.
    QTest::newRow("config.ini in a read-only folder")
        << u"read-only folder"_s << stored << true << storedBackground << false << true << true
        << -1;
    // The second start must show the new colour although config.ini still says 255, so the later
    // copy has to win over it.
    QTest::newRow("read-only config.ini") << u"config mode 444"_s << stored << true
                                          << storedBackground << false << true << true << -1;
    QTest::newRow("no config.ini, read-only folder")
        << u"read-only folder"_s << QByteArray() << true << white << true << true << true << -1;
    QTest::newRow("language file of random bytes")
        << u"language"_s << german << false << white << true << true << false << 0;
    // Something exists under the language file's name but cannot be opened as a file; this is the
    // row that expects the load error in the dialog.
    QTest::newRow("language file that is a directory")
        << u"language directory"_s << german << false << white << true << true << false << 1;
    QTest::newRow("language file without read permission")
        << u"language mode 000"_s << german << true << white << true << true << false << 0;
}

// Start-up completes with usable values and asks nothing, whatever the settings
// and language files hold; shutdown never destroys a settings file it could read.
void TestHostileSettings::startUpAndShutdown() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, config);
    QFETCH(bool, asNobody);
    QFETCH(qint32, background);
    QFETCH(bool, grid);
    QFETCH(bool, changeKept);
    QFETCH(bool, settingsUntouched);
    QFETCH(int, languageMark);
    // Leaves before anything is created here, so the steps below do not also run in this process.
    // Root passes permission checks, which would make the mode rows meaningless.
    if (asNobody && asnobody::needed())
        return asnobody::runCurrentRow();

    QTemporaryDir base;
    const QString program = base.filePath(u"program"_s);
    const QString settings = program + u"/config.ini"_s;
    const QString language = program + u"/Languages/Deutsch.lng"_s;
    QVERIFY(QDir().mkpath(program + u"/Languages"_s));
    if (!config.isEmpty())
        QVERIFY(write(settings, config));
    const QByteArray languageBytes = randomBytes(2048, 5);
    // Tested before the prefix check below, which this kind would also match and which would
    // create a plain file.
    if (kind == u"language directory")
        QVERIFY(QDir().mkpath(language));
    else if (kind.startsWith(u"language"))
        QVERIFY(write(language, languageBytes));

    // Permissions go back before the folder is removed, whatever the outcome.
    auto restorePermissions = [&] {
        setMode(program, 0755);
        if (QFile::exists(settings))
            setMode(settings, 0644);
        // The directory row is left alone, since mode 0644 would take away the search permission
        // needed to enter and empty it.
        if (QFileInfo(language).isFile())
            setMode(language, 0644);
    };
    // Declared after base and therefore run before it is destroyed. A failed check returns from
    // the function early, and the guard still runs then.
    const auto restore = qScopeGuard(restorePermissions);
    if (kind == u"config mode 000")
        QVERIFY(setMode(settings, 0));
    if (kind == u"config mode 200")
        QVERIFY(setMode(settings, 0200));
    if (kind == u"config mode 444")
        QVERIFY(setMode(settings, 0444));
    if (kind == u"language mode 000")
        QVERIFY(setMode(language, 0));
    // Comes after the files are written, because a folder without write permission accepts no new
    // entries.
    if (kind == u"read-only folder")
        QVERIFY(setMode(program, 0555));

    // Index 4 here and the text 4 stored in tableColourIndex below must name the same palette
    // entry.
    const qint32 blue = velmora::colorPalette[4].background;
    // Shared by both windows, so the last check for questions also covers the closing of the first
    // one.
    ScriptedPrompts prompts;
    {
        MainWindow window(program, prompts);
        window.show();
        QCOMPARE(window.windowState(), Qt::WindowNoState);
        QCOMPARE(window.listView()->backColor(), background);
        QCOMPARE(window.listView()->gridLines(), grid);
        QCOMPARE(window.hiddenFields().gridLines, grid ? u"1"_s : u"0"_s);
        QCOMPARE(window.listView()->fontName(), velmora::fixedtexts::fontNames[0].toString());
        // Unreadable language files give the built-in English texts.
        QCOMPARE(window.panelText(1), u"Columns: 0"_s);
        QCOMPARE(window.panelText(3), u"Table not saved"_s);
        QCOMPARE(window.panelText(5), u"by Corvane"_s);
        QCOMPARE(window.optionsDialog() != nullptr, languageMark >= 0);
        QCOMPARE(showsLoadError(window), languageMark == 1);
        QVERIFY(prompts.asked.isEmpty());

        window.listView()->setBackColor(blue);
        window.hiddenFields().tableColourIndex = u"4"_s;
        window.close();
    }
    {
        MainWindow window(program, prompts);
        // When the change is not kept, the second start must look like the first, with the row's
        // own background and index 0.
        QCOMPARE(window.listView()->backColor(), changeKept ? blue : background);
        QCOMPARE(window.listView()->gridLines(), grid);
        QCOMPARE(window.hiddenFields().tableColourIndex, changeKept ? u"4"_s : u"0"_s);
        QVERIFY(prompts.asked.isEmpty());
    }

    // Needed before the read below, as modes 000 and 200 would still block it. The guard repeats
    // the call later without harm.
    restorePermissions();
    if (!config.isEmpty()) {
        const QByteArray after = read(settings);
        if (settingsUntouched)
            QCOMPARE(after, config);
        else // what could not be read as settings stays, ahead of the settings written
            QVERIFY(after.startsWith(config));
    }
    // Skipped when there is no language file or a directory stands in its place.
    if (QFileInfo(language).isFile())
        QCOMPARE(read(language), languageBytes);
}

QTEST_MAIN(TestHostileSettings)
#include "tst_hostilesettings.moc"
