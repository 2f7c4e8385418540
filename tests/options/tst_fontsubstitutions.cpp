/*
 * Checks which face Qt really draws for the font names the options offer. The substitutions are
 * registered once, before any test runs, and the tests then compare the family Qt resolved, or the
 * width of a sample text, with what is expected. The results therefore depend on the fonts
 * installed on the machine.
 */
#include "settings/fixedtexts.h"
#include "settings/fontsubstitutions.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

class TestFontSubstitutions : public QObject {
    Q_OBJECT

    static QString shownFamily(const QString &name) {
        QFont font(name);
        font.setPointSize(12);
        // QFontInfo reports the face that was matched, while QFont::family() would only repeat the
        // name asked for.
        return QFontInfo(font).family();
    }

private Q_SLOTS:
    void initTestCase() { registerFontSubstitutions(); }

    // Each of the four names shows a face: its own, or one of its stand-ins.
    void everyFontShowsAFittingFace_data() {
        QTest::addColumn<QString>("name");
        for (QStringView name : fixedtexts::fontNames)
            QTest::newRow(name.toString().toUtf8().constData()) << name.toString();
    }
    void everyFontShowsAFittingFace() {
        QFETCH(QString, name);
        if (QFontDatabase::hasFamily(name))
            QSKIP("the system has this font itself");
        QVERIFY2(fontSubstitutes(name).contains(shownFamily(name)),
                 qPrintable(name + u" shows as "_s + shownFamily(name)));
    }

    // The stand-ins keep the look: a serif for Times New Roman, a wide sans for Verdana.
    void facesKeepTheirCharacter() {
        const QString serif = shownFamily(u"Times New Roman"_s);
        QVERIFY2(serif.contains(u"Serif"_s) || serif.contains(u"Times"_s), qPrintable(serif));
        QVERIFY2(!shownFamily(u"Verdana"_s).contains(u"Serif"_s), qPrintable(serif));

        auto width = [](const QString &name) {
            QFont font(name);
            // A pixel size keeps the widths independent of the screen's resolution.
            font.setPixelSize(20);
            return QFontMetricsF(font).horizontalAdvance(u"The quick brown fox jumps"_s);
        };
        QVERIFY(width(u"Verdana"_s) > width(u"MS Sans Serif"_s));
        QVERIFY(width(u"Verdana"_s) > width(u"Times New Roman"_s));
    }

    void otherNamesHaveNoStandIns() { QVERIFY(fontSubstitutes(u"Comic Sans MS").isEmpty()); }
};

QTEST_MAIN(TestFontSubstitutions)
#include "tst_fontsubstitutions.moc"
