/*
 * Builds the About dialog on a fresh fixture in each dialog test and checks its texts, icon, keys
 * and buttons through the controls' object names. The functions that open an address are called
 * directly, without a dialog. Texts come from a string table made from the fixture's language at
 * the moment strings() is called, so a test chooses the language and puts its file in place before
 * it builds the dialog. Prompts, shell and browser are replaced by recorders, whose lists are
 * compared afterwards.
 */
#include "about/aboutdialog.h"
#include "dialogfixture.h"
#include "fakesystem.h"
#include "settings/fixedtexts.h"
#include "urlcatcher.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

using namespace velmora;
using namespace Qt::StringLiterals;

// Qt Test runs the private slots; one with a partner ending in _data runs once for each row that
// partner adds. child() is no slot, so it is not run as a test.
class TestAboutDialog : public QObject {
    Q_OBJECT

    template <typename T> static T *child(QWidget &dialog, const QString &name) {
        T *w = dialog.findChild<T *>(name);
        // Ends the whole run, since QVERIFY returns without a value and cannot be used in a
        // function that returns a pointer. Callers may therefore use the result unchecked.
        if (!w)
            qFatal("missing control");
        return w;
    }

private Q_SLOTS:
    void builtInTexts() {
        DialogFixture f;
        AboutDialog dialog(f.context.strings(), *f.context.prompts);
        QCOMPARE(dialog.objectName(), u"about"_s);
        QCOMPARE(dialog.windowTitle(), u"About Velmora"_s);
        QCOMPARE(child<QLabel>(dialog, u"lblTitle"_s)->text(), u"Velmora"_s);
        QCOMPARE(child<QLabel>(dialog, u"lblVersion"_s)->text(),
                 u"1.0.0 Version, Multi-language"_s);
        // Only the opening words are compared, so the rest of the description can change without
        // failing here.
        QVERIFY(child<QPlainTextEdit>(dialog, u"Text1"_s)
                    ->toPlainText()
                    .startsWith(u"Effective and simple application"_s));
        QCOMPARE(child<QPlainTextEdit>(dialog, u"Text2"_s)->toPlainText(),
                 fixedtexts::aboutRightsNotice.toString());
        QCOMPARE(child<QPushButton>(dialog, u"cmdOK"_s)->text(), u"OK"_s);
        QCOMPARE(child<QPushButton>(dialog, u"cmdSysInfo"_s)->text(), u"System info"_s);
        QVERIFY(child<QPlainTextEdit>(dialog, u"Text1"_s)->isReadOnly());
        QVERIFY(child<QPlainTextEdit>(dialog, u"Text2"_s)->isReadOnly());
    }

    // The language file gives the texts it has; a missing key its English text. The
    // title label and the rights notice are never translated.
    void languageFileTexts() {
        DialogFixture f;
        // Has to come before strings(), which reads the language name when called.
        f.fields.languageName = u"Deutsch"_s;
        // The version line has no entry here, so its English text is expected below.
        f.writeLanguageFile(u"Deutsch"_s, {{key::aboutcaption_frm, u"Über Velmora"_s},
                                           {key::aboutinfo_frm, u"Beschreibung"_s},
                                           {key::aboutok_frm, u"Schließen"_s},
                                           {key::aboutsysinfo_frm, u"Systeminformationen"_s}});
        AboutDialog dialog(f.context.strings(), *f.context.prompts);
        QCOMPARE(dialog.windowTitle(), u"Über Velmora"_s);
        QCOMPARE(child<QLabel>(dialog, u"lblVersion"_s)->text(),
                 u"1.0.0 Version, Multi-language"_s);
        QCOMPARE(child<QPlainTextEdit>(dialog, u"Text1"_s)->toPlainText(), u"Beschreibung"_s);
        QCOMPARE(child<QPushButton>(dialog, u"cmdOK"_s)->text(), u"Schließen"_s);
        QCOMPARE(child<QLabel>(dialog, u"lblTitle"_s)->text(), u"Velmora"_s);
        QCOMPARE(child<QPlainTextEdit>(dialog, u"Text2"_s)->toPlainText(),
                 fixedtexts::aboutRightsNotice.toString());
        // A longer caption widens its button rather than being cut.
        dialog.show();
        // Measured after show(), when the layout has given the controls their sizes.
        const QStringList cut = cutCaptions(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    // The captions fit in every language the program comes with.
    void captionsFit_data() {
        QTest::addColumn<QString>("language");
        // The temporary bytes last to the end of the statement, which is enough because newRow
        // copies the name.
        for (QStringView name : fixedtexts::languageNames)
            QTest::newRow(name.toUtf8().constData()) << name.toString();
    }
    void captionsFit() {
        QFETCH(QString, language);
        DialogFixture f;
        f.fields.languageName = language;
        // English is built in and needs no file. For the others a failed installation must stop
        // the test, or the English fallback would be measured in their place.
        if (language != fixedtexts::englishLanguage)
            QVERIFY(f.installLanguageFile(language));
        AboutDialog dialog(f.context.strings(), *f.context.prompts);
        dialog.show();
        const QStringList cut = cutCaptions(&dialog);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
        QVERIFY2(titleFits(&dialog), qPrintable(dialog.windowTitle()));
    }

    void showsTheProgramIcon() {
        DialogFixture f;
        AboutDialog dialog(f.context.strings(), *f.context.prompts);
        const QPixmap icon = child<QLabel>(dialog, u"Image1"_s)->pixmap();
        QVERIFY(!icon.isNull());
        // Drawn artwork, not an empty square.
        const QImage image = icon.toImage();
        // Samples the centre pixel alone: (16, 16) in an image of 32 by 32. The null check above
        // has to pass first, as a null image has no pixel to read.
        QVERIFY(image.pixelColor(image.width() / 2, image.height() / 2).alpha() > 0);
    }

    // OK is both the default and the cancel button.
    void enterAndEscapeClose_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    void enterAndEscapeClose() {
        QFETCH(int, key);
        DialogFixture f;
        AboutDialog dialog(f.context.strings(), *f.context.prompts);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Sent to the dialog rather than to a button, so it is QDialog's own handling that turns
        // Enter into a click on the default button and Escape into a rejection.
        QTest::keyClick(&dialog, Qt::Key(key));
        QVERIFY(!dialog.isVisible());
    }

    void okCloses() {
        DialogFixture f;
        AboutDialog dialog(f.context.strings(), *f.context.prompts);
        dialog.show();
        // show() does not block as exec() would, so the click is handled inside this call and the
        // result can be checked on the next line.
        QTest::mouseClick(child<QPushButton>(dialog, u"cmdOK"_s), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
    }

    // The button starts the tool found, or shows the fixed message; the dialog stays.
    void systemInfoButton_data() {
        QTest::addColumn<bool>("toolOnPath");
        QTest::newRow("tool found") << true;
        QTest::newRow("no tool") << false;
    }
    void systemInfoButton() {
        QFETCH(bool, toolOnPath);
        DialogFixture f;
        FakeRegistry registry;
        FakeShell shell;
        // Without this entry the fake shell finds no program at all, and the registry stays empty
        // in both rows.
        if (toolOnPath)
            shell.onPath = {{u"kinfocenter"_s, u"/usr/bin/kinfocenter"_s}};
        // The dialog is given pointers to the fakes; declared before it, they are destroyed after
        // it.
        AboutDialog dialog(f.context.strings(), *f.context.prompts,
                           {&registry, &shell, SysInfoLookup::SearchPath});
        dialog.show();
        QTest::mouseClick(child<QPushButton>(dialog, u"cmdSysInfo"_s), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // Exactly one of the two lists gets an entry: a start when the tool is found, a message
        // when it is not.
        QCOMPARE(shell.started.size(), toolOnPath ? 1 : 0);
        QCOMPARE(f.prompts.messages().size(), toolOnPath ? 0 : 1);
        if (!toolOnPath)
            QCOMPARE(f.prompts.messages()[0].text, fixedtexts::sysInfoUnavailable.toString());
    }

    void officialSiteOpensTheOneAddress() {
        DialogFixture f;
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(u"https"_s, &catcher, "open");
        openOfficialSite(f.prompts, f.context.strings());
        // The handler is registered for the whole process and `catcher` is local. It is removed
        // before the first comparison, because a failing one returns at once and would leave it
        // registered.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        // Comparing the whole list also fails if the address is opened twice.
        QCOMPARE(catcher.opened, QList<QUrl>{QUrl(fixedtexts::officialSiteUrl.toString())});
        QVERIFY(f.prompts.asked.isEmpty());
    }

    // Without a browser the user is told the address, in the interface language, so
    // that it can be copied; a browser that starts needs no message.
    void noBrowserShowsTheAddress_data() {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("shown");
        QTest::newRow("official site") << QUrl(fixedtexts::officialSiteUrl.toString())
                                       << fixedtexts::officialSiteUrl.toString();
        // A local file is shown as a plain path, without the file scheme its URL carries.
        QTest::newRow("local manual")
            << QUrl::fromLocalFile(u"/usr/share/doc/velmora/manual.html"_s)
            << u"/usr/share/doc/velmora/manual.html"_s;
    }
    void noBrowserShowsTheAddress() {
        QFETCH(QUrl, url);
        QFETCH(QString, shown);
        DialogFixture f;
        f.fields.languageName = u"Deutsch"_s;
        f.writeLanguageFile(u"Deutsch"_s, {{key::nobrowser_msgbox, u"Kein Browser:"_s}});
        QList<QUrl> tried;
        // Takes the place of the real browser start: it notes the address and reports failure.
        const UrlOpener failing = [&](const QUrl &u) {
            tried.append(u);
            return false;
        };
        QVERIFY(!openInBrowser(url, f.prompts, f.context.strings(), failing));
        QCOMPARE(tried, QList<QUrl>{url});
        const auto messages = f.prompts.messages();
        QCOMPARE(messages.size(), 1);
        // The translated line, an empty line, then the address, as in "Kein Browser:", a blank
        // line and "/usr/share/doc/velmora/manual.html".
        QCOMPARE(messages[0].text, u"Kein Browser:\n\n"_s + shown);
        QCOMPARE(messages[0].flags, msgbox::warning);

        // Fresh prompts, since those of the fixture already hold the warning from the failed
        // attempt.
        ScriptedPrompts quiet;
        QVERIFY(openInBrowser(url, quiet, f.context.strings(), [](const QUrl &) { return true; }));
        QVERIFY(quiet.asked.isEmpty());
    }
};

// The generated .moc is included after the class because Q_OBJECT stands in a source file, not in
// a header.
QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
