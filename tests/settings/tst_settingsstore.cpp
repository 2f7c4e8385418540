/*
 * Checks how Settings loads config.ini, writes it back and turns its stored texts into numbers,
 * colours and flags. Settings keeps the values as strings, so the file tests compare texts and
 * bytes, while the data-driven tests put a text straight into a field and check only the
 * conversion. Qt Test calls init() before each test function and each data row, so no case sees a
 * file left by another. A function whose name ends in _data supplies the rows for the test of the
 * same name, and an empty optional in a row means that the text yields no usable value.
 */
#include "settings/profilefile.h"
#include "settings/settings.h"
#include "tempfolder.h"

#include <QFile>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using velmora::Settings;

class TestSettingsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void noFileGivesDefaultsAndTheNineLines();
    void readsStoredValues();
    void writeKeepsOrderAndOtherLines();
    void accentedLanguageStoredAsWindows1252();
    void windowState_data();
    void windowState();
    void colors_data();
    void colors();
    void gridlines_data();
    void gridlines();

private:
    TempFolder m_dir;
    QString m_path;
};

// The path is rebuilt after the folder is renewed, so it names a file in the current folder. The
// file itself is not created here; the test for defaults relies on its absence.
void TestSettingsStore::init() {
    m_dir.renew();
    m_path = m_dir.filePath(u"config.ini"_s);
}

void TestSettingsStore::noFileGivesDefaultsAndTheNineLines() {
    const Settings read = Settings::read(m_path);
    QCOMPARE(read.state, u"0"_s);
    QCOMPARE(read.background, u"16777215"_s);
    QCOMPARE(read.backgroundIndex, u"0"_s);
    QCOMPARE(read.font, u"0"_s);
    QCOMPARE(read.fontIndex, u"1"_s);
    QCOMPARE(read.gridlines, u"1"_s);
    QCOMPARE(read.font2, u"MS Sans Serif"_s);
    QCOMPARE(read.language, u"English"_s);
    // Reading must not create the file. This has to be checked before write(), which does create
    // it.
    QVERIFY(!QFile::exists(m_path));

    // The whole file is compared, so the section line, the key order, the CR LF ends and the
    // spelling of the keys are all fixed by this test.
    QVERIFY(read.write(m_path));
    QCOMPARE(TempFolder::read(m_path), "[Data]\r\n"
                                       "State=0\r\n"
                                       "Background=16777215\r\n"
                                       "Background index=0\r\n"
                                       "Font=0\r\n"
                                       "Font index=1\r\n"
                                       "Gridlines=1\r\n"
                                       "Font2=MS Sans Serif\r\n"
                                       "Language=English\r\n"_ba);
}

void TestSettingsStore::readsStoredValues() {
    // Section and key names are in mixed case and one line has blanks around the equals sign. All
    // of them must still be found, and the blanks must not become part of the value.
    TempFolder::write(m_path, "[data]\r\n"
                              "state=2\r\n"
                              "BACKGROUND=-2147483641\r\n"
                              "background index = 1\r\n"
                              "Font=16777215\r\n"
                              "Font index=0\r\n"
                              "Gridlines=0\r\n"
                              "Font2=Verdana\r\n"
                              "language=Deutsch\r\n"_ba);
    const Settings s = Settings::read(m_path);
    QCOMPARE(s.state, u"2"_s);
    QCOMPARE(s.background, u"-2147483641"_s);
    QCOMPARE(s.backgroundIndex, u"1"_s);
    QCOMPARE(s.font, u"16777215"_s);
    QCOMPARE(s.fontIndex, u"0"_s);
    QCOMPARE(s.gridlines, u"0"_s);
    QCOMPARE(s.font2, u"Verdana"_s);
    QCOMPARE(s.language, u"Deutsch"_s);
    QCOMPARE(s.windowState(), std::optional<int>(2));
    // The stored number is the signed form of a 32-bit pattern: -2147483648 + 7 = -2147483641,
    // which is 0x80000007.
    QCOMPARE(s.backgroundColor(), std::optional<qint32>(qint32(0x80000007u)));
    QVERIFY(!s.gridlinesOn());
}

// Keys already in the file keep their place, and missing ones are added after the existing lines
// in the usual order. Language is already there, so it stays first and is not repeated at the end;
// the hand-written comment and the unknown key Extra survive.
void TestSettingsStore::writeKeepsOrderAndOtherLines() {
    TempFolder::write(m_path,
                      "; written by hand\r\n[Data]\r\nLanguage=Deutsch\r\nExtra=keep\r\n"_ba);
    Settings s = Settings::read(m_path);
    s.state = u"1"_s;
    s.gridlines = u"0"_s;
    QVERIFY(s.write(m_path));
    QCOMPARE(TempFolder::read(m_path), "; written by hand\r\n"
                                       "[Data]\r\n"
                                       "Language=Deutsch\r\n"
                                       "Extra=keep\r\n"
                                       "State=1\r\n"
                                       "Background=16777215\r\n"
                                       "Background index=0\r\n"
                                       "Font=0\r\n"
                                       "Font index=1\r\n"
                                       "Gridlines=0\r\n"
                                       "Font2=MS Sans Serif\r\n"_ba);
}

void TestSettingsStore::accentedLanguageStoredAsWindows1252() {
    Settings s = Settings::defaults();
    s.language = u"Español"_s;
    QVERIFY(s.write(m_path));
    const QByteArray bytes = TempFolder::read(m_path);
    // In Windows-1252 ñ is the single byte F1, where UTF-8 would need two bytes. The escape ends
    // after F1 because the next letter, o, is not a hexadecimal digit.
    QVERIFY2(bytes.endsWith("\r\nLanguage=Espa\xF1ol\r\n"), bytes.constData());
    QCOMPARE(Settings::read(m_path).language, u"Español"_s);
}

void TestSettingsStore::windowState_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("expected");
    // The rows need a value of the column's exact type, which a bare std::nullopt does not have.
    const std::optional<int> none;
    QTest::newRow("normal") << u"0"_s << std::optional<int>(0);
    QTest::newRow("minimised") << u"1"_s << std::optional<int>(1);
    QTest::newRow("maximised") << u"2"_s << std::optional<int>(2);
    QTest::newRow("blanks around") << u" 2 "_s << std::optional<int>(2);
    // The text is rounded first and checked against 0 to 2 afterwards, with halves going to the
    // even neighbour. So 2.5 becomes 2 and is accepted, while 2.6 becomes 3 and gives nothing.
    QTest::newRow("half rounds to even, down") << u"2.5"_s << std::optional<int>(2);
    QTest::newRow("half rounds to even, up") << u"1.5"_s << std::optional<int>(2);
    QTest::newRow("half rounds to zero") << u"0.5"_s << std::optional<int>(0);
    QTest::newRow("rounds to 3") << u"2.6"_s << none;
    QTest::newRow("out of range") << u"5"_s << none;
    QTest::newRow("negative") << u"-1"_s << none;
    QTest::newRow("not a number") << u"abc"_s << none;
    QTest::newRow("empty") << u""_s << none;
    // The whole text must be a number; a leading 2 is not taken on its own.
    QTest::newRow("number then text") << u"2x"_s << none;
}

void TestSettingsStore::windowState() {
    QFETCH(QString, text);
    QFETCH(std::optional<int>, expected);
    Settings s = Settings::defaults();
    s.state = text;
    QCOMPARE(s.windowState(), expected);
}

void TestSettingsStore::colors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint32>>("expected");
    const std::optional<qint32> none;
    QTest::newRow("white") << u"16777215"_s << std::optional<qint32>(0xFFFFFF);
    // -2147483648 + 5 = -2147483643, the signed reading of 0x80000005.
    QTest::newRow("system colour")
        << u"-2147483643"_s << std::optional<qint32>(qint32(0x80000005u));
    QTest::newRow("smallest") << u"-2147483648"_s << std::optional<qint32>(INT32_MIN);
    QTest::newRow("largest") << u"2147483647"_s << std::optional<qint32>(INT32_MAX);
    QTest::newRow("fraction rounds") << u"10.6"_s << std::optional<qint32>(11);
    QTest::newRow("half to even") << u"10.5"_s << std::optional<qint32>(10);
    // The range check must follow the rounding: the text lies below the 32-bit minimum, but its
    // half rounds to the even -2147483648, which fits.
    QTest::newRow("half to even, negative")
        << u"-2147483648.5"_s << std::optional<qint32>(INT32_MIN);
    // Here the even neighbour is 2147483648, one above the maximum, so the same rounding leads out
    // of range.
    QTest::newRow("rounds past the top") << u"2147483647.5"_s << none;
    QTest::newRow("above 32 bits") << u"2147483648"_s << none;
    QTest::newRow("below 32 bits") << u"-2147483649"_s << none;
    // This is 0xFFFFFFFF written without a sign. It must be refused, not wrapped round to -1.
    QTest::newRow("unsigned form") << u"4294967295"_s << none;
    QTest::newRow("not a number") << u"abc"_s << none;
    // Floating-point parsers commonly accept inf and nan as numbers, yet neither has a 32-bit
    // value, so both must give nothing.
    QTest::newRow("infinity") << u"inf"_s << none;
    QTest::newRow("nan") << u"nan"_s << none;
    QTest::newRow("empty") << u""_s << none;
}

void TestSettingsStore::colors() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint32>, expected);
    Settings s = Settings::defaults();
    // Both fields get the same text, so the two accessors are held to the same conversion rules.
    s.background = text;
    s.font = text;
    QCOMPARE(s.backgroundColor(), expected);
    QCOMPARE(s.fontColor(), expected);
}

void TestSettingsStore::gridlines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("one") << u"1"_s << true;
    QTest::newRow("zero") << u"0"_s << false;
    QTest::newRow("zero with fraction") << u"0.0"_s << false;
    QTest::newRow("other number") << u"-1"_s << true;
    // A number other than zero switches the lines on, and it is not rounded to an integer first,
    // or 0.25 would count as 0. Text that is no number means off, even though the default setting
    // is on.
    QTest::newRow("small fraction") << u"0.25"_s << true;
    QTest::newRow("not a number") << u"abc"_s << false;
    QTest::newRow("empty") << u""_s << false;
}

void TestSettingsStore::gridlines() {
    QFETCH(QString, text);
    QFETCH(bool, on);
    Settings s = Settings::defaults();
    s.gridlines = text;
    QCOMPARE(s.gridlinesOn(), on);
}

// No GUI application is created, as the tests touch only files and values. The moc output is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
