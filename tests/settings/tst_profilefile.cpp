/*
 * Checks reading and writing of profile files byte for byte, against a real config.ini in a
 * temporary folder. Table rows put raw bytes on disk, make one call, and compare the returned
 * string or the complete file. readString and writeString are given their section, while readData
 * and writeData are held to the section "Data". The last tests cover what must not happen: a
 * rewrite for an equal value, stray files beside the target, a partial result after a refused
 * write, and the loss of a file that could not be read.
 */
#include "settings/profilefile.h"
#include "tempfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Qt::StringLiterals;
namespace profilefile = velmora::profilefile;

namespace {

// Far enough in the past that a rewrite during the test shows up as a different modification time,
// even where the file system stores times coarsely.
const QDateTime longAgo = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6), Qt::UTC);

} // namespace

// Qt Test runs each private slot as a test, except init(), which it calls first, and the _data
// slots, which supply rows to the slot whose name they extend.
class TestProfileFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void reads_data();
    void reads();
    void numberDefaultsAreDecimal();
    void writes_data();
    void writes();
    void writtenValuesReadBack_data();
    void writtenValuesReadBack();
    void unchangedValueLeavesFileAlone_data();
    void unchangedValueLeavesFileAlone();
    void writeLeavesNoTemporaryFiles();
    void failedWrites_data();
    void failedWrites();
    void unreadableFileIsNotReplaced();

private:
    TempFolder m_dir;
    // Set by init() to a name inside m_dir. The file does not exist until a test or the code under
    // test creates it.
    QString m_path;
};

// Runs before each data row too, so no row sees a file left by the one before it. Renewing
// destroys the previous QTemporaryDir, which deletes its folder.
void TestProfileFile::init() {
    m_dir.renew();
    m_path = m_dir.filePath(u"config.ini"_s);
}

// A null `file` means no file at all.
void TestProfileFile::reads_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    const QString d = u"Data"_s;
    // 300 characters in, 255 expected out: the limit checked by the length rows below.
    const QByteArray a300(300, 'a');
    const QString s255(255, u'a');

    // Line structure
    QTest::newRow("crlf") << "[Data]\r\nState=2\r\n"_ba << d << u"State"_s << u"0"_s << u"2"_s;
    QTest::newRow("lf only") << "[Data]\nState=2\n"_ba << d << u"State"_s << u"0"_s << u"2"_s;
    QTest::newRow("cr only") << "[Data]\rState=2\r"_ba << d << u"State"_s << u"0"_s << u"2"_s;
    QTest::newRow("runs of breaks")
        << "\r\n\n[Data]\r\r\n\n\rA=1\n\r\nState=2"_ba << d << u"State"_s << u"0"_s << u"2"_s;
    QTest::newRow("no final break")
        << "[Data]\r\nState=2"_ba << d << u"State"_s << u"0"_s << u"2"_s;
    // Trimming takes \v and \f as well as blanks and tabs, and it applies around the line, inside
    // the brackets and on both sides of the equals sign.
    QTest::newRow("blanks and controls trimmed")
        << " \t[ Data ]\v \r\n\f State \t=  2 \t\x0b\r\n"_ba << d << u"State"_s << u"0"_s << u"2"_s;
    QTest::newRow("inner blanks kept") << "[Data]\r\nFont2 =  MS  Sans Serif \r\n"_ba << d
                                       << u"Font2"_s << u""_s << u"MS  Sans Serif"_s;
    QTest::newRow("first equals splits")
        << "[Data]\r\nA=b=c\r\n"_ba << d << u"A"_s << u""_s << u"b=c"_s;
    // The bare "A" must be passed over, not taken as a key with an empty value, or the search
    // would stop there and miss the 1.
    QTest::newRow("line without equals is no key")
        << "[Data]\r\nA\r\nA=1\r\n"_ba << d << u"A"_s << u"x"_s << u"1"_s;
    QTest::newRow("comment is no key")
        << "[Data]\r\n;A=1\r\nA=2\r\n"_ba << d << u"A"_s << u"x"_s << u"2"_s;
    // Lines ahead of the first header belong to no section, so the lookup falls back to the
    // default.
    QTest::newRow("key before any section")
        << "A=1\r\n[Data]\r\n"_ba << d << u"A"_s << u"x"_s << u"x"_s;

    // Sections and keys
    QTest::newRow("names match without case") << "[dAtA]\r\nlanguage=Deutsch\r\n"_ba << d
                                              << u"LANGUAGE"_s << u"English"_s << u"Deutsch"_s;
    QTest::newRow("caller names trimmed")
        << "[Data]\r\nState=2\r\n"_ba << u" Data\t"_s << u"  State "_s << u"0"_s << u"2"_s;
    QTest::newRow("key with blanks")
        << "[Data]\r\nBackground index=3\r\n"_ba << d << u"Background index"_s << u"0"_s << u"3"_s;
    // The name runs to the last ] of the line, which gives "Da]ta"; the text after that bracket is
    // ignored.
    QTest::newRow("section up to last bracket")
        << "[Da]ta] trailing\r\nA=1\r\n"_ba << u"Da]ta"_s << u"A"_s << u"x"_s << u"1"_s;
    QTest::newRow("key after its section ends")
        << "[Data]\r\n[Other]\r\nA=1\r\n"_ba << d << u"A"_s << u"x"_s << u"x"_s;
    // "[data]" matches the wanted name too, but the search ends with the first matching section,
    // so its B is not found and the default "x" comes back.
    QTest::newRow("only the first section searched")
        << "[Data]\r\nA=1\r\n[data]\r\nB=2\r\n"_ba << d << u"B"_s << u"x"_s << u"x"_s;
    QTest::newRow("first key wins")
        << "[Data]\r\nA=1\r\na=2\r\n"_ba << d << u"A"_s << u"x"_s << u"1"_s;
    QTest::newRow("key only in another section")
        << "[Other]\r\nA=1\r\n"_ba << d << u"A"_s << u"x"_s << u"x"_s;

    // Quotes
    QTest::newRow("double quotes")
        << "[Data]\r\nA=\" x y \"\r\n"_ba << d << u"A"_s << u""_s << u" x y "_s;
    QTest::newRow("single quotes") << "[Data]\r\nA='x'\r\n"_ba << d << u"A"_s << u""_s << u"x"_s;
    // A key that is present with nothing in it gives an empty string; the default is for missing
    // keys only.
    QTest::newRow("quoted empty") << "[Data]\r\nA=\"\"\r\n"_ba << d << u"A"_s << u"x"_s << u""_s;
    // Quotes are stripped only as a matching pair around the whole value. One double and one
    // single quote do not pair up, so both stay.
    QTest::newRow("mixed quotes kept")
        << "[Data]\r\nA=\"x'\r\n"_ba << d << u"A"_s << u""_s << u"\"x'"_s;
    // A single character must not count as opening and closing quote at once.
    QTest::newRow("one quote kept") << "[Data]\r\nA=\"\r\n"_ba << d << u"A"_s << u""_s << u"\""_s;
    QTest::newRow("inner quotes kept")
        << "[Data]\r\nA=l'x\"\r\n"_ba << d << u"A"_s << u""_s << u"l'x\""_s;

    // Missing and empty
    QTest::newRow("no file") << QByteArray() << d << u"A"_s << u"def"_s << u"def"_s;
    // The literal is empty but not null, so this row does create a file, of zero bytes, unlike the
    // row above.
    QTest::newRow("empty file") << ""_ba << d << u"A"_s << u"def"_s << u"def"_s;
    QTest::newRow("no key") << "[Data]\r\nB=1\r\n"_ba << d << u"A"_s << u"def"_s << u"def"_s;
    QTest::newRow("empty value") << "[Data]\r\nA=\r\n"_ba << d << u"A"_s << u"def"_s << u""_s;
    QTest::newRow("blank value") << "[Data]\r\nA= \t \r\n"_ba << d << u"A"_s << u"def"_s << u""_s;
    // A default is trimmed at its end only: the two leading blanks of "  def  " survive.
    QTest::newRow("default trailing blanks cut")
        << QByteArray() << d << u"A"_s << u"  def  "_s << u"  def"_s;

    // Length
    QTest::newRow("value cut to 255") << "[Data]\r\nA=" + a300 + "\r\n"
                                      << d << u"A"_s << u""_s << s255;
    QTest::newRow("default cut to 255")
        << QByteArray() << d << u"A"_s << QString(300, u'a') << s255;
    // The four UTF-8 bytes at the end form one character that takes two UTF-16 units, so the value
    // has 254 + 2 = 256 units. Cutting at 255 would leave half a surrogate pair, so the result
    // stops at 254.
    QTest::newRow("no half character at the cut")
        << "[Data]\r\nA=" + QByteArray(254, 'a') + "\xF0\x9F\x98\x80\r\n"
        << d << u"A"_s << u""_s << QString(254, u'a');

    // Encodings
    QTest::newRow("windows-1252") << "[Data]\r\nLanguage=Espa\xF1ol \x80\r\n"_ba << d
                                  << u"Language"_s << u""_s << u"Español €"_s;
    QTest::newRow("utf-8") << "[Data]\r\nLanguage=Espa\xC3\xB1ol\r\n"_ba << d << u"Language"_s
                           << u""_s << u"Español"_s;
    QTest::newRow("utf-8 with mark")
        << "\xEF\xBB\xBF[Data]\r\nA=1\r\n"_ba << d << u"A"_s << u"x"_s << u"1"_s;
    // The encoding is chosen for the file as a whole. The lone \xF1 is not valid UTF-8, so the
    // pair \xC3\xB1 before it, valid by itself, is also read as two Windows-1252 characters.
    QTest::newRow("invalid utf-8 is windows-1252")
        << "[Data]\r\nA=\xC3\xB1 \xF1\r\n"_ba << d << u"A"_s << u""_s << u"Ã± ñ"_s;
}

void TestProfileFile::reads() {
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);

    if (!file.isNull())
        TempFolder::write(m_path, file);
    QCOMPARE(profilefile::readString(m_path, section, key, defaultValue), expected);
}

// No file exists here, so the numeric default itself comes back as text. The second number lies
// five above the lowest 32-bit int and must keep its sign and all its digits.
void TestProfileFile::numberDefaultsAreDecimal() {
    QCOMPARE(velmora::profilefile::readData(m_path, u"Background"_s, 16777215), u"16777215"_s);
    QCOMPARE(velmora::profilefile::readData(m_path, u"Background"_s, -2147483643),
             u"-2147483643"_s);
}

// A null `before` means no file; every write goes to section "Data" unless the
// section column says otherwise.
void TestProfileFile::writes_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    const QString d = u"Data"_s;

    QTest::newRow("new file") << QByteArray() << d << u"State"_s << u"0"_s
                              << "[Data]\r\nState=0\r\n"_ba;
    QTest::newRow("empty file") << ""_ba << d << u"A"_s << u"1"_s << "[Data]\r\nA=1\r\n"_ba;
    QTest::newRow("replace in place")
        << "[Data]\r\nA=1\r\nB=2\r\n"_ba << d << u"A"_s << u"9"_s << "[Data]\r\nA=9\r\nB=2\r\n"_ba;
    // The line is rebuilt as stored name, equals sign and new value: the stored spelling of the
    // name wins over the caller's, while the blanks around name and value go.
    QTest::newRow("replace keeps the stored name")
        << "[data]\r\n  background INDEX = 1 \r\nB=2\r\n"_ba << d << u"Background index"_s << u"4"_s
        << "[data]\r\nbackground INDEX=4\r\nB=2\r\n"_ba;
    QTest::newRow("replace the first of two")
        << "[Data]\r\nA=1\r\nA=2\r\n"_ba << d << u"A"_s << u"9"_s << "[Data]\r\nA=9\r\nA=2\r\n"_ba;
    // Reading the old line would already give x y, yet the file is still rewritten, without the
    // quotes.
    QTest::newRow("replace a quoted value")
        << "[Data]\r\nA=\"x y\"\r\n"_ba << d << u"A"_s << u"x y"_s << "[Data]\r\nA=x y\r\n"_ba;
    // The replaced line keeps its own bare \n as well, rather than getting \r\n.
    QTest::newRow("replace keeps other line ends")
        << "; head\n[Data]\nA=1\n# note\n"_ba << d << u"A"_s << u"2"_s
        << "; head\n[Data]\nA=2\n# note\n"_ba;
    QTest::newRow("append to section") << "[Data]\r\nA=1\r\n[Other]\r\nB=2\r\n"_ba << d << u"C"_s
                                       << u"3"_s << "[Data]\r\nA=1\r\nC=3\r\n[Other]\r\nB=2\r\n"_ba;
    // A new key goes after the last line of the section that is not blank, so the gap before the
    // next header stays in place.
    QTest::newRow("append before blank lines")
        << "[Data]\r\nA=1\r\n\r\n\r\n[Other]\r\n"_ba << d << u"C"_s << u"3"_s
        << "[Data]\r\nA=1\r\nC=3\r\n\r\n\r\n[Other]\r\n"_ba;
    QTest::newRow("append after a comment") << "[Data]\r\nA=1\r\n; keep me\r\n"_ba << d << u"C"_s
                                            << u"3"_s << "[Data]\r\nA=1\r\n; keep me\r\nC=3\r\n"_ba;
    // The last line first gets the break it lacks; otherwise the two entries would run together as
    // "A=1C=3".
    QTest::newRow("append without final break")
        << "[Data]\r\nA=1"_ba << d << u"C"_s << u"3"_s << "[Data]\r\nA=1\r\nC=3\r\n"_ba;
    QTest::newRow("append to empty section")
        << "[Data]\r\n[Other]\r\n"_ba << d << u"C"_s << u"3"_s << "[Data]\r\nC=3\r\n[Other]\r\n"_ba;
    // Reads look only in the first matching section, so the B under [DATA] does not count as
    // existing, and the new one goes where a read will find it.
    QTest::newRow("append to the first of two sections")
        << "[Data]\r\nA=1\r\n[DATA]\r\nB=2\r\n"_ba << d << u"B"_s << u"3"_s
        << "[Data]\r\nA=1\r\nB=3\r\n[DATA]\r\nB=2\r\n"_ba;
    QTest::newRow("new section") << "; settings\r\n[Other]\r\nB=2\r\n"_ba << d << u"A"_s << u"1"_s
                                 << "; settings\r\n[Other]\r\nB=2\r\n[Data]\r\nA=1\r\n"_ba;
    QTest::newRow("new section without final break")
        << "[Other]\r\nB=2"_ba << d << u"A"_s << u"1"_s << "[Other]\r\nB=2\r\n[Data]\r\nA=1\r\n"_ba;
    QTest::newRow("other section, trimmed names")
        << "[Data]\r\nA=1\r\n"_ba << u" Other "_s << u" B\t"_s << u"2"_s
        << "[Data]\r\nA=1\r\n[Other]\r\nB=2\r\n"_ba;
    // Only leading blanks are removed on writing. The trailing blank reaches the file, though a
    // read trims it again.
    QTest::newRow("leading blanks dropped")
        << QByteArray() << d << u"A"_s << u" \t x y "_s << "[Data]\r\nA=x y \r\n"_ba;
    QTest::newRow("empty value") << "[Data]\r\nA=1\r\n"_ba << d << u"A"_s << u""_s
                                 << "[Data]\r\nA=\r\n"_ba;
    // The value is cut at its first break, so the text after "x" cannot add a header or another
    // key to the file.
    QTest::newRow("value ends at a line break")
        << "[Data]\r\nA=1\r\n"_ba << d << u"A"_s << u"x\r\n[Data]\r\nB=2"_s
        << "[Data]\r\nA=x\r\n"_ba;

    // Encodings
    QTest::newRow("new file in windows-1252") << QByteArray() << d << u"Language"_s << u"Español"_s
                                              << "[Data]\r\nLanguage=Espa\xF1ol\r\n"_ba;
    QTest::newRow("windows-1252 kept") << "[Data]\r\nA=\xE9\r\n"_ba << d << u"B"_s << u"ñ€"_s
                                       << "[Data]\r\nA=\xE9\r\nB=\xF1\x80\r\n"_ba;
    // The \xC3\xA9 already there marks the file as UTF-8, so the added ñ is written as two bytes,
    // and no byte order mark is put in front.
    QTest::newRow("utf-8 kept") << "[Data]\r\nA=\xC3\xA9\r\n"_ba << d << u"B"_s << u"ñ"_s
                                << "[Data]\r\nA=\xC3\xA9\r\nB=\xC3\xB1\r\n"_ba;
    // Replacing é leaves only ASCII, which has the same bytes in both encodings; no mark may
    // appear because of it.
    QTest::newRow("utf-8 kept when it turns ascii")
        << "[Data]\r\nA=\xC3\xA9\r\n"_ba << d << u"A"_s << u"e"_s << "[Data]\r\nA=e\r\n"_ba;
    QTest::newRow("mark kept") << "\xEF\xBB\xBF[Data]\r\nA=1\r\n"_ba << d << u"A"_s << u"2"_s
                               << "\xEF\xBB\xBF[Data]\r\nA=2\r\n"_ba;
    // Windows-1252 has no Ω, so the whole file is converted, not just the new line: the old \xE9
    // becomes \xC3\xA9, and a mark goes in front.
    QTest::newRow("upgrade to utf-8 with mark")
        << "[Data]\r\nA=\xE9\r\n"_ba << d << u"B"_s << u"Ω"_s
        << "\xEF\xBB\xBF[Data]\r\nA=\xC3\xA9\r\nB=\xCE\xA9\r\n"_ba;
    QTest::newRow("new file in utf-8 with mark")
        << QByteArray() << d << u"A"_s << u"日本"_s
        << "\xEF\xBB\xBF[Data]\r\nA=\xE6\x97\xA5\xE6\x9C\xAC\r\n"_ba;
    // "Ã©" in Windows-1252 is the UTF-8 form of "é", and would read back as that.
    QTest::newRow("windows-1252 that would read as utf-8")
        << QByteArray() << d << u"A"_s << u"Ã©"_s
        << "\xEF\xBB\xBF[Data]\r\nA=\xC3\x83\xC2\xA9\r\n"_ba;
}

// Comparing the complete file, not only the changed key, also proves that comments, other sections
// and line ends survive the write.
void TestProfileFile::writes() {
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);

    if (!before.isNull())
        TempFolder::write(m_path, before);
    QVERIFY(profilefile::writeString(m_path, section, key, value));
    QCOMPARE(TempFolder::read(m_path), after);
}

void TestProfileFile::writtenValuesReadBack_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"Deutsch"_s;
    QTest::newRow("equals sign") << u"a=b"_s;
    // Stored as "Value=[Data]": the line starts with the key, so the brackets must not make it a
    // header.
    QTest::newRow("brackets") << u"[Data]"_s;
    QTest::newRow("semicolon") << u";x"_s;
    QTest::newRow("accents") << u"Français Português"_s;
    QTest::newRow("beyond windows-1252") << u"Ελληνικά"_s;
    QTest::newRow("negative number") << u"-2147483641"_s;
}

// At the start "Value" exists only under [Other], so writeData has to add it to [Data]. The two
// reads after that check that neither the neighbouring key nor the namesake in the other section
// was touched.
void TestProfileFile::writtenValuesReadBack() {
    QFETCH(QString, value);
    TempFolder::write(m_path, "[Data]\r\nBefore=1\r\n[Other]\r\nValue=old\r\n"_ba);
    QVERIFY(velmora::profilefile::writeData(m_path, u"Value"_s, value));
    QCOMPARE(velmora::profilefile::readData(m_path, u"Value"_s, u"none"_s), value);
    QCOMPARE(velmora::profilefile::readData(m_path, u"Before"_s, u"none"_s), u"1"_s);
    QCOMPARE(profilefile::readString(m_path, u"Other"_s, u"Value"_s, u"none"_s), u"old"_s);
}

void TestProfileFile::unchangedValueLeavesFileAlone_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("value");
    // True where the write must really change the file, false where it must leave bytes and
    // modification time as they are.
    QTest::addColumn<bool>("rewritten");
    QTest::newRow("same") << "[Data]\r\nLanguage=Deutsch\r\n"_ba << u"Deutsch"_s << false;
    // The comparison ignores blanks around both the stored and the given value, so the loose
    // layout and the \n breaks are left as they are.
    QTest::newRow("same, stored loosely")
        << "[DATA]\n  language =  Deutsch \n"_ba << u"  Deutsch"_s << false;
    QTest::newRow("same accented")
        << "[Data]\r\nLanguage=Espa\xF1ol\r\n"_ba << u"Español"_s << false;
    // Section and key names match without case, but values do not.
    QTest::newRow("different case") << "[Data]\r\nLanguage=deutsch\r\n"_ba << u"Deutsch"_s << true;
    QTest::newRow("different") << "[Data]\r\nLanguage=Deutsch\r\n"_ba << u"English"_s << true;
    QTest::newRow("missing") << "[Data]\r\n"_ba << u"Deutsch"_s << true;
}

void TestProfileFile::unchangedValueLeavesFileAlone() {
    QFETCH(QByteArray, file);
    QFETCH(QString, value);
    QFETCH(bool, rewritten);

    TempFolder::write(m_path, file);
    {
        // setFileTime needs an open file. The inner block closes it again before the write, as an
        // open handle can keep a file from being replaced on Windows.
        QFile f(m_path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    QVERIFY(velmora::profilefile::writeData(m_path, u"Language"_s, value));
    // The time catches a rewrite that puts back identical bytes, which the content check after it
    // could not see.
    QCOMPARE(QFileInfo(m_path).lastModified().toUTC() != longAgo, rewritten);
    QCOMPARE(TempFolder::read(m_path) != file, rewritten);
}

// The three writes create the file, append a key and replace a value, so each way of changing it
// is checked for leftovers.
void TestProfileFile::writeLeavesNoTemporaryFiles() {
    QVERIFY(velmora::profilefile::writeData(m_path, u"A"_s, u"1"_s));
    QVERIFY(velmora::profilefile::writeData(m_path, u"B"_s, u"2"_s));
    QVERIFY(velmora::profilefile::writeData(m_path, u"A"_s, u"3"_s));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"config.ini"_s});
    QCOMPARE(TempFolder::read(m_path), "[Data]\r\nA=3\r\nB=2\r\n"_ba);
}

void TestProfileFile::failedWrites_data() {
    QTest::addColumn<QString>("relativePath");
    QTest::addColumn<QString>("key");
    QTest::newRow("missing folder") << u"nowhere/config.ini"_s << u"A"_s;
    QTest::newRow("path is a folder") << u"folder"_s << u"A"_s;
    // Written out, this would be "A=B=1" and read back as key A with value "B=1".
    QTest::newRow("key with equals") << u"config.ini"_s << u"A=B"_s;
    QTest::newRow("key with a break") << u"config.ini"_s << u"A\nB"_s;
    // A line starting with [ is read as a section header, so such a key could never be found
    // again.
    QTest::newRow("key like a section") << u"config.ini"_s << u"[A]"_s;
}

void TestProfileFile::failedWrites() {
    QFETCH(QString, relativePath);
    QFETCH(QString, key);
    // Made for every row: it is the target of "path is a folder", and the closing check expects it
    // to be the only entry left.
    QVERIFY(QDir(m_dir.path()).mkdir(u"folder"_s));
    const QString path = m_dir.filePath(relativePath);
    QVERIFY(!velmora::profilefile::writeData(path, key, u"1"_s));
    QVERIFY(!QFileInfo(path).isFile());
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"folder"_s});
}

// A writer that took a failed read for an empty file would replace A=1 with B=2 alone. The write
// must fail instead, while a read simply gives the default.
void TestProfileFile::unreadableFileIsNotReplaced() {
    TempFolder::write(m_path, "[Data]\r\nA=1\r\n"_ba);
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));
    // Some users, such as root on Unix, can read regardless of the permission bits, and then the
    // condition cannot be produced.
    if (QFile f(m_path); f.open(QIODevice::ReadOnly))
        QSKIP("permissions do not stop this user from reading");
    QVERIFY(!velmora::profilefile::writeData(m_path, u"B"_s, u"2"_s));
    QCOMPARE(velmora::profilefile::readData(m_path, u"A"_s, u"default"_s), u"default"_s);
    // Reading must be allowed again first, because TempFolder::read returns an empty array for a
    // file it cannot open.
    QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(TempFolder::read(m_path), "[Data]\r\nA=1\r\n"_ba);
}

// Runs on a QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
