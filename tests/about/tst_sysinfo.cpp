/*
 * Checks which program startSystemInformation starts, or that it shows its message instead, for
 * given registry values, PATH entries and files. Each data row fills the fakes, makes one call and
 * then looks in the records the fakes keep, shell.started and prompts.asked. A second case calls
 * findSysInfo alone to see which registry places it asks for.
 */
#include "about/sysinfo.h"
#include "fakesystem.h"
#include "scriptedprompts.h"
#include "settings/fixedtexts.h"

#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Key path and value name stand in one string, split by '|'. The same string is the key in
// FakeRegistry::values and the entry in its asked list. Place 1 gives the program itself, place 2
// only a folder.
const QString place1 = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO|PATH"_s;
const QString place2 = u"SOFTWARE\\Microsoft\\Shared Tools Location|MSINFO"_s;
const QString toolPath =
    u"C:\\Program Files\\Common Files\\Microsoft Shared\\MSInfo\\msinfo32.exe"_s;
const QString toolFolder = u"C:\\Windows\\System32"_s;

using Values = QHash<QString, RegistryValue>;
using Paths = QHash<QString, QString>;

} // namespace

// The macro must stand at global scope, so it comes after the unnamed namespace. Paths needs no
// line here, since Qt itself handles a QHash of two QStrings.
Q_DECLARE_METATYPE(Values)
Q_DECLARE_METATYPE(SysInfoLookup)

class TestSysInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startSysInfo_data() {
        QTest::addColumn<SysInfoLookup>("lookup");
        QTest::addColumn<Values>("registry");
        QTest::addColumn<Paths>("path");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("startWorks");
        QTest::addColumn<QString>("expectedStart"); // empty: the message instead

        const auto R = SysInfoLookup::Registry;
        const auto P = SysInfoLookup::SearchPath;
        // The program expected from place 2: its folder, a backslash and the file name, here
        // C:\Windows\System32\MSINFO32.EXE.
        const QString inFolder = toolFolder + u"\\MSINFO32.EXE"_s;

        QTest::newRow("place 1 holds a path: it starts")
            << R << Values{{place1, {true, toolPath}}} << Paths{} << QStringList{} << true
            << toolPath;
        QTest::newRow("place 1 wins over place 2")
            << R << Values{{place1, {true, toolPath}}, {place2, {true, toolFolder}}} << Paths{}
            << QStringList{inFolder} << true << toolPath;
        QTest::newRow("place 1 absent, place 2 folder holds the tool")
            << R << Values{{place2, {true, toolFolder}}} << Paths{} << QStringList{inFolder} << true
            << inFolder;
        // The value is found but files is empty, so the joined path does not exist and the message
        // comes.
        QTest::newRow("place 1 absent, place 2 folder without the tool")
            << R << Values{{place2, {true, toolFolder}}} << Paths{} << QStringList{} << true
            << QString();
        // The tool is on disk, yet no registry value leads to its folder, so it must not start.
        QTest::newRow("both places absent")
            << R << Values{} << Paths{} << QStringList{inFolder} << true << QString();
        QTest::newRow("place 1 not a string: message, place 2 not tried")
            << R << Values{{place1, {true, QString()}}, {place2, {true, toolFolder}}} << Paths{}
            << QStringList{inFolder} << true << QString();
        // Joining an empty folder with the file name would give \MSINFO32.EXE. The row lists just
        // that file, so it fails if the empty value is taken for a folder.
        QTest::newRow("place 2 not a string")
            << R << Values{{place2, {true, QString()}}} << Paths{}
            << QStringList{u"\\MSINFO32.EXE"_s} << true << QString();
        QTest::newRow("the tool fails to start") << R << Values{{place1, {true, toolPath}}}
                                                 << Paths{} << QStringList{} << false << QString();
        QTest::newRow("the PATH is not searched where the registry is used")
            << R << Values{} << Paths{{u"hardinfo"_s, u"/usr/bin/hardinfo"_s}} << QStringList{}
            << true << QString();

        QTest::newRow("PATH: hardinfo")
            << P << Values{} << Paths{{u"hardinfo"_s, u"/usr/bin/hardinfo"_s}} << QStringList{}
            << true << u"/usr/bin/hardinfo"_s;
        // A QHash keeps no order, so kinfocenter can win only through the order of the list in the
        // tested code.
        QTest::newRow("PATH: the first of the list that is found")
            << P << Values{}
            << Paths{{u"gnome-system-monitor"_s, u"/usr/bin/gnome-system-monitor"_s},
                     {u"kinfocenter"_s, u"/usr/bin/kinfocenter"_s}}
            << QStringList{} << true << u"/usr/bin/kinfocenter"_s;
        QTest::newRow("PATH: only the last of the list")
            << P << Values{}
            << Paths{{u"gnome-system-monitor"_s, u"/usr/bin/gnome-system-monitor"_s}}
            << QStringList{} << true << u"/usr/bin/gnome-system-monitor"_s;
        QTest::newRow("PATH: none of them") << P << Values{} << Paths{{u"top"_s, u"/usr/bin/top"_s}}
                                            << QStringList{} << true << QString();
        QTest::newRow("PATH: found but fails to start")
            << P << Values{} << Paths{{u"hardinfo"_s, u"/usr/bin/hardinfo"_s}} << QStringList{}
            << false << QString();
        QTest::newRow("PATH: the registry is not read")
            << P << Values{{place1, {true, toolPath}}} << Paths{} << QStringList{} << true
            << QString();
    }
    void startSysInfo() {
        QFETCH(SysInfoLookup, lookup);
        QFETCH(Values, registry);
        QFETCH(Paths, path);
        QFETCH(QStringList, files);
        QFETCH(bool, startWorks);
        QFETCH(QString, expectedStart);

        FakeRegistry fakeRegistry;
        fakeRegistry.values = registry;
        FakeShell shell;
        shell.onPath = path;
        shell.files = QSet<QString>(files.begin(), files.end());
        shell.startWorks = startWorks;
        ScriptedPrompts prompts;

        startSystemInformation(fakeRegistry, shell, prompts, lookup);

        // The two outcomes exclude each other: with an empty expectedStart nothing may be recorded
        // as started, even after a failed start, and otherwise no message may have been asked.
        if (expectedStart.isEmpty()) {
            QVERIFY(shell.started.isEmpty());
            QCOMPARE(prompts.asked.size(), 1);
            QCOMPARE(prompts.asked[0].text,
                     u"La información del sistema no está disponible en este momento"_s);
            QCOMPARE(prompts.asked[0].flags, 0);
            QCOMPARE(prompts.asked[0].title, u"Velmora"_s);
        } else {
            QVERIFY(prompts.asked.isEmpty());
            QCOMPARE(shell.started.size(), 1);
            QCOMPARE(shell.started[0].program, expectedStart);
            QVERIFY(shell.started[0].arguments.isEmpty());
        }
    }

    // A value found at place 1 ends the search, even when it is no usable path.
    void placeOneFoundStopsTheSearch() {
        FakeRegistry registry;
        registry.values = {{place1, {true, QString()}}, {place2, {true, toolFolder}}};
        FakeShell shell;
        // The result must be set although its program is empty, because place 1 counts as found.
        // The asked list then shows that place 2 was not even read.
        const auto command = findSysInfo(SysInfoLookup::Registry, registry, shell);
        QVERIFY(command);
        QVERIFY(command->program.isEmpty());
        QCOMPARE(registry.asked, QStringList{place1});
    }
};

// Runs without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestSysInfo)
#include "tst_sysinfo.moc"
