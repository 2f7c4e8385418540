#include "scriptedprompts.h"

#include "app/principal.h"
#include "editing/findbar.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::principal;

namespace {

// The main window on a small table, shown, with the find bar's controls at hand.
struct Window {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<principal> window;

    Window() {
        QFile file(dir.filePath(u"t.vmd"_s));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the table");
        file.write("City\tCountry\t\r\n"
                   "Paris\tFrance\t\r\n"
                   "Lyon\tFrance\t\r\n"
                   "Rome\tItaly\t\r\n"
                   "Nice\tFrance\t\r\n");
        file.close();
        window = std::make_unique<principal>(dir.path(), prompts);
        window->show();
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window.get()))
            qFatal("the window did not come up");
        window->openTableFile(dir.filePath(u"t.vmd"_s));
    }

    template <typename T> T *child(const QString &name) const {
        T *w = window->findChild<T *>(name);
        if (!w)
            qFatal("missing %s", qPrintable(name));
        return w;
    }
    velmora::TableView *view() const { return window->listView(); }
    QString status() const { return child<QLabel>(u"findStatus"_s)->text(); }
    void press(QKeySequence keys) const {
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget()
                                                       : window.get(),
                           keys);
    }
    // Types the text to find over the one there.
    void ask(const QString &text) const {
        auto *box = child<QLineEdit>(u"findText"_s);
        box->selectAll();
        QTest::keyClicks(box, text);
    }
};

} // namespace

class TestFindBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findWalksTheMatches() {
        Window w;
        auto *bar = w.child<velmora::FindBar>(u"findbar"_s);
        QVERIFY(!bar->isVisible());
        w.press(QKeySequence(Qt::CTRL | Qt::Key_F));
        QVERIFY(bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.child<QLineEdit>(u"findText"_s));
        QCOMPARE(w.status(), u"Type a text to find"_s);

        w.ask(u"france"_s);
        QTRY_COMPARE(w.status(), u"1 of 3"_s); // Paris, selected since the open
        QTest::keyClick(w.child<QLineEdit>(u"findText"_s), Qt::Key_Return);
        QCOMPARE(w.view()->selectedEntry(), 1); // Lyon: the entry after the current one
        QCOMPARE(w.view()->currentIndex().column(), 1);
        QCOMPARE(w.status(), u"2 of 3"_s);
        w.press(QKeySequence(Qt::Key_F3));
        QCOMPARE(w.view()->selectedEntry(), 3);
        w.press(QKeySequence(Qt::Key_F3)); // past the end: from the top
        QCOMPARE(w.view()->selectedEntry(), 0);
        QCOMPARE(w.status(), u"1 of 3 \u2013 Continued from the top"_s);
        w.press(QKeySequence(Qt::SHIFT | Qt::Key_F3));
        QCOMPARE(w.view()->selectedEntry(), 3);
        QCOMPARE(w.status(), u"3 of 3 \u2013 Continued from the bottom"_s);

        // One column only, by its title.
        w.child<QComboBox>(u"findScope"_s)->setCurrentIndex(1); // City
        QTRY_COMPARE(w.status(), u"No matches"_s);
        w.child<QComboBox>(u"findScope"_s)->setCurrentIndex(0);
        QTRY_COMPARE(w.status(), u"3 of 3"_s);

        QTest::keyClick(w.child<QLineEdit>(u"findText"_s), Qt::Key_Escape);
        QVERIFY(!bar->isVisible());
        QCOMPARE(QApplication::focusWidget(), w.view());
    }

    void badQuestionsSaySo() {
        Window w;
        w.press(QKeySequence(Qt::CTRL | Qt::Key_F));
        w.child<QCheckBox>(u"regularExpression"_s)->setChecked(true);
        w.ask(u"(Fr"_s);
        QTRY_VERIFY2(w.status().startsWith(u"Invalid regular expression: "_s),
                     qPrintable(w.status()));
        QTest::keyClick(w.child<QLineEdit>(u"findText"_s), Qt::Key_Return);
        QCOMPARE(w.view()->selectedEntry(), 0); // where it was
        w.ask(u"^(Rome|Nice)$"_s);
        QTRY_COMPARE(w.status(), u"2 matches"_s);
        w.child<QLineEdit>(u"findText"_s)->clear();
        QTRY_COMPARE(w.status(), u"Type a text to find"_s);
    }
};

QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
