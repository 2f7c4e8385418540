#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "editing/editcommands.h"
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
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::MainWindow;

namespace {

// The main window on a small table, shown, with the find bar's controls at hand.
struct Window {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> window;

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
        window = std::make_unique<MainWindow>(dir.path(), prompts);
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
        QTest::keySequence(QApplication::focusWidget() ? QApplication::focusWidget() : window.get(),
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

    // A filter shows the matching entries only; the file still gets every entry, in
    // its order; printing and editing see what shows; turning it off keeps the selection.
    void filterNeverLosesData() {
        Window w;
        w.press(QKeySequence(Qt::CTRL | Qt::Key_F));
        w.ask(u"france"_s);
        auto *filter = w.child<QCheckBox>(u"filterMatches"_s);
        filter->setChecked(true);
        QTRY_COMPARE(w.view()->model()->rowCount(), 3);
        QCOMPARE(w.status(), u"1 of 3 \u2013 3 of 4 entries shown"_s);
        QCOMPARE(w.window->panelText(2), u"Entries: 4"_s); // the whole table still counts

        // Rome hides; the last row shown is Nice, entry 3.
        w.view()->selectEntry(3);
        QCOMPARE(w.view()->selectedEntry(), 3);
        QCOMPARE(w.view()->currentIndex().row(), 2);

        // Sorting sorts the whole table and keeps the filter.
        w.window->editCommands().columnClicked(0); // by City: Lyon, Nice, Paris, Rome
        QCOMPARE(w.view()->model()->rowCount(), 3);
        QCOMPARE(w.view()->model()->index(0, 0).data().toString(), u"Lyon"_s);
        QCOMPARE(w.view()->model()->index(2, 0).data().toString(), u"Paris"_s);
        QCOMPARE(w.view()->selectedEntry(), 1); // Nice, followed

        // Save writes every entry, hidden ones too, in their order.
        const QString saved = w.dir.filePath(u"saved.vmd"_s);
        w.prompts.fileAnswers = {saved};
        w.window->findChild<QAction *>(u"savetableas"_s)->trigger();
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "City\tCountry\t\r\n"
                                 "Lyon\tFrance\t\r\n"
                                 "Nice\tFrance\t\r\n"
                                 "Paris\tFrance\t\r\n"
                                 "Rome\tItaly\t\r\n"_ba);

        // Deleting the selected entry deletes the one shown.
        w.prompts.messageAnswers = {velmora::msgbox::resultYes};
        w.window->editCommands().deleteSelectedEntry();
        const velmora::Table &table = w.window->listView()->tableModel()->table();
        QCOMPARE(table.entryCount(), 3);
        QCOMPARE(table.text(1, 0), u"Paris"_s);
        QCOMPARE(w.view()->model()->rowCount(), 2);

        // Off: every entry shows again, the selection kept.
        w.view()->selectEntry(1); // Paris
        filter->setChecked(false);
        QCOMPARE(w.view()->model()->rowCount(), 3);
        QCOMPARE(w.view()->selectedEntry(), 1);
        QCOMPARE(w.view()->currentIndex().row(), 1);
    }

    // Replace all: one undo step; a TAB in the replacement becomes a blank.
    void replaceAllIsOneStep() {
        Window w;
        w.press(QKeySequence(Qt::CTRL | Qt::Key_H));
        w.ask(u"france"_s);
        QTRY_COMPARE(w.status(), u"1 of 3"_s);
        w.child<QLineEdit>(u"replaceText"_s)->setText(u"Fr\tance"_s);
        velmora::TableModel &model = *w.view()->tableModel();
        const int steps = model.history().count();
        QTest::mouseClick(w.child<QPushButton>(u"replaceAll"_s), Qt::LeftButton);
        QCOMPARE(w.status(), u"3 fields replaced"_s);
        QCOMPARE(model.table().text(0, 1), u"Fr ance"_s);
        QCOMPARE(model.table().text(2, 1), u"Italy"_s);
        QCOMPARE(model.history().count(), steps + 1);
        QCOMPARE(model.history().undoText(), u"replace_step"_s);
        model.history().undo();
        QCOMPARE(model.table().text(0, 1), u"France"_s);
        QCOMPARE(model.table().text(3, 1), u"France"_s);
        // Replace takes the current match and goes on to the next.
        w.view()->selectEntry(1);
        QTRY_COMPARE(w.status(), u"2 of 3"_s);
        QTest::mouseClick(w.child<QPushButton>(u"replaceOne"_s), Qt::LeftButton);
        QCOMPARE(model.table().text(1, 1), u"Fr ance"_s);
        QCOMPARE(model.table().text(0, 1), u"France"_s);
        QTRY_COMPARE(w.view()->selectedEntry(), 3);
    }
};

QTEST_MAIN(TestFindBar)
#include "tst_findbar.moc"
