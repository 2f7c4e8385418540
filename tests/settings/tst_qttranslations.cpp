/*
 * Loads Qt's own translation for a language given by its display name, installs it, and compares
 * texts that Qt supplies itself. Each row builds fresh widgets under the translator, copies their
 * texts, removes the translator and only then compares.
 */
#include "settings/qttranslations.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

using namespace Qt::StringLiterals;
namespace qttranslations = velmora::qttranslations;

// Qt's own texts follow the interface language: message-box buttons, the file
// dialog and the key names the menus show.
class TestQtTranslations : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void qtTextsInTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel"); // empty: Qt's English stays
        // Empty beside a filled cancel text means that the key name is not checked for that
        // language.
        QTest::addColumn<QString>("deleteKey");
        QTest::newRow("English") << u"English"_s << QString() << QString();
        QTest::newRow("Español") << u"Español"_s << u"Cancelar"_s << u"Suprimir"_s;
        QTest::newRow("Deutsch") << u"Deutsch"_s << u"Abbrechen"_s << u"Entf"_s;
        QTest::newRow("deutsch, another case") << u"deutsch"_s << u"Abbrechen"_s << u"Entf"_s;
        QTest::newRow("Français") << u"Français"_s << u"Annuler"_s << u"Suppr"_s;
        QTest::newRow("Italiano") << u"Italiano"_s << u"Annulla"_s << u"Canc"_s;
        QTest::newRow("Português") << u"Português"_s << u"Cancelar"_s << QString();
        QTest::newRow("a language Qt lacks") << u"Klingon"_s << QString() << QString();
    }
    void qtTextsInTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, cancel);
        QFETCH(QString, deleteKey);
        QTranslator translator;
        // load() must report success exactly for the rows that expect a translated button.
        QCOMPARE(qttranslations::load(translator, language), !cancel.isEmpty());
        // Installed before the widgets are built, since they fetch their texts during
        // construction.
        QCoreApplication::installTranslator(&translator);

        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        const QString shownCancel = box.button(QMessageBox::Cancel)->text();
        const QString keyName = QKeySequence(Qt::Key_Delete).toString(QKeySequence::NativeText);
        QFileDialog dialog;
        // Only Qt's own dialog has child widgets in which the label can be found.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        const auto *lookIn = dialog.findChild<QLabel *>(u"lookInLabel"_s);
        QVERIFY(lookIn);
        // Copied now, because removing the translator sends a language change that can reset the
        // label.
        const QString lookInText = lookIn->text();
        QCoreApplication::removeTranslator(&translator);

        if (cancel.isEmpty()) {
            QCOMPARE(shownCancel, u"Cancel"_s);
            QCOMPARE(keyName, u"Del"_s);
            return;
        }
        QCOMPARE(shownCancel, cancel);
        QVERIFY2(lookInText != u"Look in:"_s, qPrintable(lookInText));
        if (!deleteKey.isEmpty())
            QCOMPARE(keyName, deleteKey);
    }
};

QTEST_MAIN(TestQtTranslations)
#include "tst_qttranslations.moc"
