#include "programfolder.h"
#include "scriptedprompts.h"

#include "app/mainwindow.h"
#include "app/statuspanels.h"

#include <QStatusBar>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::MainWindow;

Q_DECLARE_METATYPE(velmora::StatusPanels::Widths)

// The status bar's five panels: how they share the window's width.
class TestStatusPanels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statusPanelsShareTheWidth_data();
    void statusPanelsShareTheWidth();
    void countsShowWholeInANarrowWindow();
};

// The counts keep their width; short of room the credit gives way first, then the
// path, then the name; spare room goes to the path.
void TestStatusPanels::statusPanelsShareTheWidth_data() {
    using W = velmora::StatusPanels::Widths;
    QTest::addColumn<W>("wants");
    QTest::addColumn<int>("room");
    QTest::addColumn<W>("widths");
    const W wants{96, 120, 169, 96, 96};
    QTest::newRow("room to spare") << wants << 700 << W{96, 120, 292, 96, 96};
    QTest::newRow("just enough") << wants << 577 << wants;
    QTest::newRow("credit narrower") << wants << 527 << W{96, 120, 169, 96, 46};
    QTest::newRow("credit gone, path narrower") << wants << 411 << W{96, 120, 99, 96, 0};
    QTest::newRow("only counts and name") << wants << 250 << W{96, 120, 0, 34, 0};
    QTest::newRow("less than the counts") << wants << 100 << W{96, 120, 0, 0, 0};
}

void TestStatusPanels::statusPanelsShareTheWidth() {
    QFETCH(velmora::StatusPanels::Widths, wants);
    QFETCH(int, room);
    QFETCH(velmora::StatusPanels::Widths, widths);
    QCOMPARE(velmora::StatusPanels::shareOut(wants, room), widths);
}

// A million entries read as "Entries: 1000000", whole, at the design size and in a
// narrow window; a long path is shortened on screen and whole in its tooltip.
void TestStatusPanels::countsShowWholeInANarrowWindow() {
    ProgramFolder folder;
    const QString deep = u"a very long folder name that will not fit/another long folder"_s;
    QByteArray bytes = "Name\t\r\n";
    bytes += QByteArray("x\t\r\n").repeated(1000000);
    folder.write(deep + u"/table.vmd"_s, bytes);
    ScriptedPrompts prompts;
    MainWindow window(folder.dir.path(), prompts);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.openTableFile(folder.path(deep + u"/table.vmd"_s));
    QCOMPARE(window.panelText(2), u"Entries: 1000000"_s);

    auto *path = window.statusBar()->findChild<QWidget *>(u"panel3"_s);
    QCOMPARE(path->toolTip(), folder.path(deep + u"/table.vmd"_s));
    for (int width : {window.width(), 360, 200}) {
        window.resize(width, window.height());
        QCoreApplication::processEvents();
        for (int panel : {1, 2}) {
            const auto *counts =
                window.statusBar()->findChild<QWidget *>(u"panel"_s + QString::number(panel));
            const int need = counts->fontMetrics().horizontalAdvance(window.panelText(panel));
            QVERIFY2(window.panelWidth(panel) > need, qPrintable(QString::number(width)));
        }
        // The credit gives way before the path does.
        if (window.panelWidth(3) < path->sizeHint().width())
            QCOMPARE(window.panelWidth(5), 0);
    }
    QCOMPARE(window.panelWidth(5), 0); // at 200 pixels
}

QTEST_MAIN(TestStatusPanels)
#include "tst_statuspanels.moc"
