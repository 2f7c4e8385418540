/*
 * Checks the program's texts: the table of keys with its English defaults, the lookups that let a
 * language file override them, the check for whether a language has a file, and the translations
 * in the source tree. Most tests build a Languages folder inside a temporary folder, and init()
 * sets its path without creating it, so each test decides what exists there. The translation test
 * reads the real files instead, parses them with entries() and compares the result with what
 * StringTable returns. The constant lists at the top hold the expected keys and the menus within
 * which access letters must differ.
 */
#include "settings/fixedtexts.h"
#include "settings/languagecheck.h"
#include "settings/stringtable.h"
#include "table/textencoding.h"
#include "tempfolder.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::LanguageFileState;
using velmora::StringTable;
namespace key = velmora::key;
namespace textencoding = velmora::textencoding;

namespace {

// The keys as the program's documentation lists them, window by window.
const QStringList documentedKeys = {
    // main window
    u"file_menu"_s, u"edit_menu"_s, u"tools_menu"_s, u"help_menu"_s, u"opentabletitle_comdialog"_s,
    u"savetabletitle_comdialog"_s, u"savetableastitle_comdialog"_s, u"error_msgbox"_s,
    u"newtabletitle"_s, u"newtableprompt"_s, u"newcolumntitle"_s, u"newcolumnprompt"_s,
    u"deleteentrytitle"_s, u"deleteentryprompt"_s, u"deleteentriestitle"_s,
    u"deleteentriesprompt"_s, u"columnsamount"_s, u"entriesamount"_s, u"newtable_menu"_s,
    u"opentable_menu"_s, u"savetable_menu"_s, u"printtable_menu"_s, u"close_menu"_s,
    u"addcolumn_menu"_s, u"addentry_menu"_s, u"editentry_menu"_s, u"editcolumncaption_frm"_s,
    u"deletecolumn_menu"_s, u"deleteentry_menu"_s, u"deleteallentries_menu"_s, u"options_menu"_s,
    u"about_menu"_s, u"officialsite_menu"_s, u"bycorvane"_s, u"tableunsaved"_s,
    // main window: undo history, unsaved changes, recovery after a crash
    u"undo_menu"_s, u"redo_menu"_s, u"addcolumn_step"_s, u"renamecolumn_step"_s,
    u"deletecolumn_step"_s, u"addentry_step"_s, u"editentry_step"_s, u"deleteentry_step"_s,
    u"deleteallentries_step"_s, u"sort_step"_s, u"columntype_step"_s, u"replace_step"_s,
    u"savechangesprompt"_s, u"savechangessave"_s, u"savechangesdontsave"_s, u"savechangescancel"_s,
    u"recoveryprompt"_s, u"recoveryrestore"_s, u"recoverydiscard"_s, u"recoveryunreadable"_s,
    // new entry
    u"newentrycaption_frm"_s, u"newentrycolumnlabel_frm"_s, u"newentrytextlabel_frm"_s,
    u"newentryset_frm"_s, u"newentrycancel_frm"_s, u"newentryedit_frm"_s,
    // edit entry
    u"editentrycaption_frm"_s, u"editentrycolumnlabel_frm"_s, u"editentrytextlabel_frm"_s,
    u"editentryset_frm"_s, u"editentrycancel_frm"_s, u"editentryedit_frm"_s,
    // edit column, delete column
    u"editcolumnedit_frm"_s, u"deletecolumncaption_frm"_s, u"deletecolumndelete_frm"_s,
    // options
    u"optionsbackgroundcaption_strip"_s, u"optionsfontcaption_strip"_s,
    u"optionslanguagecaption_strip"_s, u"optionsaccept_frm"_s, u"optioncaption_frm"_s,
    u"optionsbackgroundlabel_frm"_s, u"optionswhite_frm"_s, u"optionsblack_frm"_s,
    u"optionsgray_frm"_s, u"optionsyellow_frm"_s, u"optionsblue_frm"_s, u"optionsred_frm"_s,
    u"optionsgreen_frm"_s, u"optionsorange_frm"_s, u"optionspink_frm"_s,
    u"optionsbackgroundgridlines_frm"_s, u"optionsfontcolorlabel_frm"_s,
    u"optionsfonttypelabel_frm"_s, u"optionslanguagelabel_frm"_s, u"optionslanguagereset_frm"_s,
    // about
    u"aboutcaption_frm"_s, u"aboutversion_frm"_s, u"aboutinfo_frm"_s, u"aboutok_frm"_s,
    u"aboutsysinfo_frm"_s,
    // later commands and messages
    u"printpreview_menu"_s, u"manual_menu"_s, u"nobrowser_msgbox"_s, u"printpages_msgbox"_s,
    u"opening_progress"_s, u"saving_progress"_s, u"sorting_progress"_s, u"restart_msgbox"_s,
    // find and replace
    u"find_menu"_s, u"replace_menu"_s, u"findlabel"_s, u"replacelabel"_s, u"findscope"_s,
    u"findallcolumns"_s, u"findmatchcase"_s, u"findwholefield"_s, u"findregex"_s, u"findprevious"_s,
    u"findnext"_s, u"findfilter"_s, u"replaceone"_s, u"replaceall"_s, u"findclose"_s,
    u"findcount"_s, u"findtotal"_s, u"findnomatch"_s, u"findnotext"_s, u"findwrappedtop"_s,
    u"findwrappedbottom"_s, u"findsearching"_s, u"findshown"_s, u"findreplaced"_s, u"findinvalid"_s,
    u"csvopenfilter"_s, u"csvfilesfilter"_s, u"vmdsavetype"_s, u"csvsavetype"_s,
    u"csvunclosedquote"_s, u"csvstrayquote"_s, u"csvblanked"_s,
    // several entries at once, the clipboard, recent tables
    u"cut_menu"_s, u"copy_menu"_s, u"copywithtitles_menu"_s, u"selectall_menu"_s,
    u"insertentry_menu"_s, u"deleteentries_step"_s, u"insertentry_step"_s,
    u"recentmissing_msgbox"_s, u"paste_menu"_s, u"paste_step"_s, u"pastecolumns_msgbox"_s,
    u"pasting_progress"_s};

// Menu captions that share one menu, so their access letters must differ. The two
// captions that double as window titles carry no access letter.
const QList<QList<QStringView>> menus = {
    {key::file_menu, key::edit_menu, key::tools_menu, key::help_menu},
    {key::newtable_menu, key::opentable_menu, key::savetable_menu, key::savetableastitle_comdialog,
     key::printtable_menu, key::printpreview_menu, key::close_menu},
    {key::addcolumn_menu, key::addentry_menu, key::editentry_menu, key::editcolumncaption_frm,
     key::deletecolumn_menu, key::deleteentry_menu, key::deleteallentries_menu, key::undo_menu,
     key::redo_menu, key::find_menu, key::replace_menu, key::cut_menu, key::copy_menu,
     key::copywithtitles_menu, key::selectall_menu, key::insertentry_menu, key::paste_menu},
    {key::options_menu},
    {key::about_menu, key::officialsite_menu, key::manual_menu},
};

// The key=value lines of a shipped language file, in order.
QList<std::pair<QString, QString>> entries(const QString &text) {
    // The loop starts at 1 to skip the section line, which the caller has already checked. The
    // empty piece that split() leaves after the last CR LF has no equals sign and is dropped.
    QList<std::pair<QString, QString>> out;
    const QStringList lines = text.split(u"\r\n"_s);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first equals sign separates key and value, so a value may contain more of them.
        // In "file_menu=&Datei" it is at 9, giving the first 9 characters as key and the rest from
        // 10 as value. A line that starts with the sign has no key and is skipped.
        const qsizetype eq = lines[i].indexOf(u'=');
        if (eq > 0)
            out.append({lines[i].first(eq), lines[i].sliced(eq + 1)});
    }
    return out;
}

} // namespace

class TestStringTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();

    void tableHoldsExactlyTheDocumentedKeys();
    void englishDefaults();
    void lookups_data();
    void lookups();
    void eachLookupReadsTheFileAnew();
    void unsafeNamesGiveDefaults_data();
    void unsafeNamesGiveDefaults();
    void languageCheck_data();
    void languageCheck();
    void shippedTranslations_data();
    void shippedTranslations();

private:
    TempFolder m_dir;
    QString m_languages;
};

// Only the path is set here. Tests that need the folder create it themselves, so that a missing
// folder can be tested too.
void TestStringTable::init() {
    m_dir.renew();
    m_languages = m_dir.filePath(u"Languages"_s);
}

void TestStringTable::tableHoldsExactlyTheDocumentedKeys() {
    QStringList inTable;
    for (const velmora::StringKey &k : velmora::stringKeys)
        inTable << k.key.toString();
    // Comparing the size of a set with that of its list reveals repeated keys. The list comparison
    // below could not, if both lists repeated the same key.
    QCOMPARE(QSet<QString>(inTable.begin(), inTable.end()).size(), inTable.size());
    QCOMPARE(QSet<QString>(documentedKeys.begin(), documentedKeys.end()).size(),
             documentedKeys.size());
    // Lists compare in order, so a new key must be added at the same position in the table and in
    // documentedKeys.
    QCOMPARE(inTable, documentedKeys);
}

void TestStringTable::englishDefaults() {
    QCOMPARE(StringTable::englishDefault(key::savetableastitle_comdialog),
             std::optional<QString>(u"Save table as ..."_s));
    QCOMPARE(StringTable::englishDefault(key::optioncaption_frm),
             std::optional<QString>(u"Options"_s));
    // The key has no s after "option", so the more natural spelling must stay unknown. The default
    // lookup also respects case, unlike the search for keys inside a language file.
    QCOMPARE(StringTable::englishDefault(u"optionscaption_frm"), std::nullopt);
    QCOMPARE(StringTable::englishDefault(u"File_menu"), std::nullopt);
    // Every default survives the 255-character cut whole and carries no access letter.
    for (const velmora::StringKey &k : velmora::stringKeys) {
        // An empty default would leave a caption blank whenever the language file lacks the key.
        QVERIFY2(!k.englishDefault.isEmpty() && k.englishDefault.size() <= 255,
                 qPrintable(k.key.toString()));
        QVERIFY2(!k.englishDefault.contains(u'&'), qPrintable(k.key.toString()));
    }
}

// A null `file` means no file; "no folder" leaves out the Languages folder too.
void TestStringTable::lookups_data() {
    // A default-constructed QByteArray is null, and lookups() tests for that. An empty but
    // non-null array would create an empty file instead.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    const QString file = key::file_menu.toString();
    // This row and the next hold the same data. They differ only in their names: lookups()
    // compares the row name and creates the Languages folder for all but this one.
    QTest::newRow("no folder") << QByteArray() << u"Deutsch"_s << file << u"File"_s;
    QTest::newRow("no file") << QByteArray() << u"Deutsch"_s << file << u"File"_s;
    QTest::newRow("from the file")
        << "[Data]\r\nfile_menu=&Datei\r\n"_ba << u"Deutsch"_s << file << u"&Datei"_s;
    QTest::newRow("key in another case")
        << "[DATA]\r\nFILE_MENU=&Datei\r\n"_ba << u"Deutsch"_s << file << u"&Datei"_s;
    // The fallback works key by key: a file that lacks one key still supplies the others, and only
    // the missing one comes from the English defaults.
    QTest::newRow("missing key") << "[Data]\r\nedit_menu=&Bearbeiten\r\n"_ba << u"Deutsch"_s << file
                                 << u"File"_s;
    QTest::newRow("missing section")
        << "[Daten]\r\nfile_menu=&Datei\r\n"_ba << u"Deutsch"_s << file << u"File"_s;
    // A key that is present without a value counts as translated to an empty text, so the default
    // must not step in.
    QTest::newRow("present but empty")
        << "[Data]\r\nfile_menu=\r\n"_ba << u"Deutsch"_s << file << u""_s;
    // The file holds 300 characters and the lookup returns the first 255.
    QTest::newRow("cut to 255") << "[Data]\r\nfile_menu=" + QByteArray(300, 'x') + "\r\n"
                                << u"Deutsch"_s << file << QString(255, u'x');
    // English has built-in texts, but a file for it still takes precedence, here visible by the
    // added access letter.
    QTest::newRow("english file used")
        << "[Data]\r\nfile_menu=&File\r\n"_ba << u"English"_s << file << u"&File"_s;
    QTest::newRow("accented name")
        << "[Data]\r\nfile_menu=&Archivo\r\n"_ba << u"Español"_s << file << u"&Archivo"_s;
    // The literal is split after the escape because d is a hexadecimal digit and would otherwise
    // be read as part of it. The byte C9 is É in Windows-1252.
    QTest::newRow("windows-1252 text")
        << "[Data]\r\nedit_menu=&\xC9"
           "dition\r\n"_ba
        << u"Français"_s << key::edit_menu.toString() << u"&Édition"_s;
    // A key that has neither an entry in the file nor a default gives an empty text and no error.
    QTest::newRow("unknown key") << "[Data]\r\nfile_menu=&Datei\r\n"_ba << u"Deutsch"_s
                                 << u"no_such_key"_s << u""_s;
}

void TestStringTable::lookups() {
    QFETCH(QByteArray, file);
    QFETCH(QString, language);
    QFETCH(QString, key);
    QFETCH(QString, expected);

    // The row name decides this, so renaming the "no folder" row would make it test the same thing
    // as "no file".
    if (QByteArrayView(QTest::currentDataTag()) != "no folder")
        QVERIFY(QDir().mkpath(m_languages));
    if (!file.isNull())
        TempFolder::write(m_languages + u'/' + language + u".lng"_s, file);
    QCOMPARE(StringTable(m_languages, language).text(key), expected);
}

void TestStringTable::eachLookupReadsTheFileAnew() {
    QVERIFY(QDir().mkpath(m_languages));
    const QString path = m_languages + u"/Deutsch.lng"_s;
    // The table is created before its file exists and is then kept through every change. The new
    // text after the second write, and the English default after the removal, show that it holds
    // no copy of the file's contents.
    const StringTable table(m_languages, u"Deutsch"_s);
    QCOMPARE(table.languageFilePath(), path);
    TempFolder::write(path, "[Data]\r\noptions_menu=&Optionen\r\n"_ba);
    QCOMPARE(table.text(key::options_menu), u"&Optionen"_s);
    TempFolder::write(path, "[Data]\r\noptions_menu=&Einstellungen\r\n"_ba);
    QCOMPARE(table.text(key::options_menu), u"&Einstellungen"_s);
    QVERIFY(QFile::remove(path));
    QCOMPARE(table.text(key::options_menu), u"Options"_s);
}

void TestStringTable::unsafeNamesGiveDefaults_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("parent folder") << u"../outside"_s;
    // This name leads back to a file that does exist in the right folder. It must be refused all
    // the same, so the name itself is judged and not the place it ends up at.
    QTest::newRow("back to the folder") << u"../Languages/Deutsch"_s;
    QTest::newRow("subfolder") << u"sub/Deutsch"_s;
    QTest::newRow("backslash") << u"sub\\Deutsch"_s;
    QTest::newRow("absolute") << u"/tmp/outside"_s;
    QTest::newRow("dots") << u".."_s;
    QTest::newRow("resource path") << u":Deutsch"_s;
}

void TestStringTable::unsafeNamesGiveDefaults() {
    QFETCH(QString, language);
    // Plant a file wherever the name would lead, so a lookup that follows it shows.
    const QByteArray planted = "[Data]\r\nfile_menu=planted\r\n"_ba;
    // Creating the subfolder also creates the Languages folder above it, which the files below
    // need.
    QVERIFY(QDir().mkpath(m_languages + u"/sub"_s));
    TempFolder::write(m_dir.filePath(u"outside.lng"_s), planted);
    TempFolder::write(m_languages + u"/Deutsch.lng"_s, planted);
    TempFolder::write(m_languages + u"/sub/Deutsch.lng"_s, planted);
    // Where a backslash is an ordinary character this is a file of its own in the Languages
    // folder; on Windows it is a separator and leads to the file in the subfolder.
    TempFolder::write(m_languages + u"/sub\\Deutsch.lng"_s, planted);
    // The language name ".." followed by ".lng" gives this file name with three dots.
    TempFolder::write(m_languages + u"/...lng"_s, planted);

    const StringTable table(m_languages, language);
    // A refused name shows as an empty path. The lookup must then return the English default and
    // not "planted", and the check must report the file as missing even where one was planted.
    QCOMPARE(table.languageFilePath(), QString());
    QCOMPARE(table.text(key::file_menu), u"File"_s);
    QCOMPARE(velmora::checkLanguageFile(m_languages, language), LanguageFileState::Missing);
}

void TestStringTable::languageCheck_data() {
    QTest::addColumn<QString>("language");
    // Holds the file to create before the check. Empty means none, and a slash at the end asks for
    // a folder in place of a file.
    QTest::addColumn<QString>("present");
    QTest::addColumn<LanguageFileState>("expected");
    QTest::newRow("file present") << u"Deutsch"_s << u"Deutsch.lng"_s << LanguageFileState::Present;
    QTest::newRow("file missing") << u"Deutsch"_s << QString() << LanguageFileState::Missing;
    // The built-in state is only for the exact name "English" without a file. With a file the
    // answer is Present, and "english" without one is Missing, as the rows below show.
    QTest::newRow("english without file")
        << u"English"_s << QString() << LanguageFileState::EnglishBuiltIn;
    QTest::newRow("english with file")
        << u"English"_s << u"English.lng"_s << LanguageFileState::Present;
    QTest::newRow("english in another case")
        << u"english"_s << QString() << LanguageFileState::Missing;
    QTest::newRow("other file only")
        << u"Français"_s << u"Deutsch.lng"_s << LanguageFileState::Missing;
    QTest::newRow("accented name")
        << u"Português"_s << u"Português.lng"_s << LanguageFileState::Present;
    // A folder can carry the name of a language file but holds no texts, so existence alone is not
    // enough to report Present.
    QTest::newRow("folder of that name")
        << u"Italiano"_s << u"Italiano.lng/"_s << LanguageFileState::Missing;
    // File names are matched without regard to case, as where the files come from.
    QTest::newRow("name in another case")
        << u"deutsch"_s << u"Deutsch.lng"_s << LanguageFileState::Present;
    QTest::newRow("file name in another case")
        << u"Deutsch"_s << u"DEUTSCH.LNG"_s << LanguageFileState::Present;
    // Ignoring case has to cover accented letters as well: Ê must match ê, which a comparison
    // folding only ASCII letters would miss.
    QTest::newRow("accented name in another case")
        << u"PORTUGUÊS"_s << u"Português.lng"_s << LanguageFileState::Present;
    QTest::newRow("english in another case with a file")
        << u"english"_s << u"English.lng"_s << LanguageFileState::Present;
    // The name is refused for its path although the file it leads to exists, in line with the
    // lookup tests for such names.
    QTest::newRow("english through a path")
        << u"../Languages/English"_s << u"English.lng"_s << LanguageFileState::Missing;
}

void TestStringTable::languageCheck() {
    QFETCH(QString, language);
    QFETCH(QString, present);
    QFETCH(LanguageFileState, expected);
    if (!present.isEmpty()) {
        QVERIFY(QDir().mkpath(m_languages));
        const QString path = m_languages + u'/' + present;
        if (present.endsWith(u'/'))
            QVERIFY(QDir().mkpath(path));
        else
            TempFolder::write(path, "[Data]\r\n"_ba);
    }
    QCOMPARE(velmora::checkLanguageFile(m_languages, language), expected);
    // Present is only useful if a lookup opens the same file. The file is rewritten under its
    // actual name and then read through the language name, which may differ in case, so a lookup
    // that matched names more strictly than the check would fail here.
    if (expected == LanguageFileState::Present) {
        // The texts come from the file found.
        TempFolder::write(m_languages + u'/' + present, "[Data]\r\nfile_menu=found\r\n"_ba);
        QCOMPARE(StringTable(m_languages, language).text(key::file_menu), u"found"_s);
    }
}

void TestStringTable::shippedTranslations_data() {
    QTest::addColumn<QString>("language");
    for (QStringView name : velmora::fixedtexts::languageNames) {
        // English is left out because its texts are built in, so no file is demanded for it.
        if (name != velmora::fixedtexts::englishLanguage)
            QTest::newRow(name.toUtf8().constData()) << name.toString();
    }
}

void TestStringTable::shippedTranslations() {
    QFETCH(QString, language);
    // The macro must be a string literal from the build, as it is joined with the literal next to
    // it. The files come from the source tree and not from the temporary folder.
    const QString folder = QStringLiteral(VELMORA_SOURCE_DIR "/languages");
    const QByteArray bytes = TempFolder::read(folder + u'/' + language + u".lng"_s);
    QVERIFY2(!bytes.isEmpty(), "missing language file");

    // Windows-1252 with CR LF: no mark, nothing that would read as UTF-8, no bare breaks.
    QCOMPARE(textencoding::detect(bytes), velmora::TextEncoding::Windows1252);
    QVERIFY(bytes.endsWith("\r\n"));
    // The two counts together prove that CR and LF occur only in pairs. "a\r\nb\n", for example,
    // has one CR and one pair but two LF, so the second comparison fails.
    QCOMPARE(bytes.count('\r'), bytes.count("\r\n"));
    QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
    for (char c : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'})
        QVERIFY2(!bytes.contains(c), "byte undefined in Windows-1252");

    const QString text = textencoding::decodeWindows1252(bytes);
    // entries() skips the first line unseen, so it has to be confirmed here as the section line.
    QVERIFY(text.startsWith(u"[Data]\r\n"_s));
    QHash<QString, QString> values;
    for (const auto &[name, value] : entries(text)) {
        QVERIFY2(velmora::StringTable::englishDefault(name), qPrintable(u"unknown key "_s + name));
        QVERIFY2(!values.contains(name), qPrintable(u"repeated key "_s + name));
        // Within 255 characters the lookup cuts nothing off, so the file's value and the looked-up
        // text can be compared in full below.
        QVERIFY2(!value.isEmpty() && value.size() <= 255 && value == value.trimmed(),
                 qPrintable(name));
        values.insert(name, value);
    }
    // Unknown and repeated keys have been ruled out above, so equal counts mean that the
    // translation has every key of the table.
    QCOMPARE(values.size(), qsizetype(std::size(velmora::stringKeys)));

    // The lookups see the same texts.
    const StringTable table(folder, language);
    // entries() and StringTable parse the file separately. A difference points to a line that the
    // two read differently, or to a lookup that fell back to English.
    for (const velmora::StringKey &k : velmora::stringKeys)
        QCOMPARE(table.text(k.key), values.value(k.key.toString()));

    // The version number is part of the translated text, so a change of version has to be made in
    // each language file and here.
    QVERIFY(values.value(key::aboutversion_frm.toString()).contains(u"1.0.0"_s));

    // Access letters: none outside the menus, none in the captions that are also
    // window titles, and distinct within each menu.
    QSet<QString> menuKeys;
    // Collects the keys of all menus while checking them; the last loop needs the complete set to
    // know which captions may carry an access letter.
    for (const auto &menu : menus) {
        // The set starts afresh for each menu, so two different menus may use the same letter.
        QSet<QChar> letters;
        for (QStringView k : menu) {
            menuKeys.insert(k.toString());
            const QString caption = values.value(k.toString());
            // Allowing one ampersand at most also rules out a doubled one, which Qt would show as
            // a literal character.
            QVERIFY2(caption.count(u'&') <= 1, qPrintable(caption));
            const qsizetype amp = caption.indexOf(u'&');
            if (k == key::savetableastitle_comdialog || k == key::editcolumncaption_frm) {
                QVERIFY2(amp < 0, qPrintable(caption));
                // These two captions are already in menuKeys but have no letter to compare. Going
                // on would fail the next check, which demands one.
                continue;
            }
            // The check must come before the letter is read: on failure it leaves the function, so
            // the index below stays inside the caption. It rejects a missing ampersand and one at
            // the very end.
            QVERIFY2(amp >= 0 && amp + 1 < caption.size(), qPrintable(caption));
            // Case folding makes "&Datei" and "&drucken" clash, as access keys do not distinguish
            // capitals. In "&Datei" the ampersand is at 0 and the letter compared is d.
            const QChar letter = caption[amp + 1].toCaseFolded();
            QVERIFY2(!letters.contains(letter), qPrintable(caption));
            letters.insert(letter);
        }
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Outside the menus the ampersand is not expected as a marker, so a stray one in a
        // translated message or label fails here under the name of its key.
        if (!menuKeys.contains(it.key()))
            QVERIFY2(!it.value().contains(u'&'), qPrintable(it.key()));
    }
}

QTEST_GUILESS_MAIN(TestStringTable)
#include "tst_stringtable.moc"
