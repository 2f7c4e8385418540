#include "dialogfixture.h"

#include "about/aboutdialog.h"
#include "app/mainmenu.h"
#include "app/mainwindow.h"
#include "editing/deletecolumndialog.h"
#include "editing/editcolumndialog.h"
#include "editing/editcommands.h"
#include "editing/entrydialog.h"
#include "settings/optionsdialog.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTabBar>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

enum class Which { NewEntry, EditEntry, EditColumn, DeleteColumn, Options, About };

// The main window's state with a small table, for the dialogs to open on.
struct Fixture : DialogFixture {
    Fixture() {
        model.addColumn(u"Name"_s);
        model.addColumn(u"Phone"_s);
        model.addEntry({u"Ann"_s, u"555"_s});
        fields.tableColourIndex = u"4"_s; // the table is blue
    }

    // Translated captions, so that no name can come from an English default.
    bool speakGerman() {
        fields.languageName = u"Deutsch"_s;
        return installLanguageFile(fields.languageName);
    }

    // Builds the dialog; the Options dialog deletes itself when closed.
    QPointer<QDialog> open(Which which) {
        switch (which) {
        case Which::NewEntry:
            return new EntryDialog(context.model->table(), context.strings(),
                                   EntryDialog::Mode::New);
        case Which::EditEntry:
            return new EntryDialog(context.model->table(), context.strings(),
                                   EntryDialog::Mode::Edit, 0);
        case Which::EditColumn:
            return new EditColumnDialog(context.model->table(), context.strings());
        case Which::DeleteColumn:
            return new DeleteColumnDialog(context.model->table(), context.strings());
        case Which::Options:
            return new OptionsDialog(context);
        case Which::About:
            return new AboutDialog(context.strings(), *context.prompts);
        }
        return nullptr;
    }
};

// Deletes a dialog that is still there when the test ends.
struct DialogGuard {
    QPointer<QDialog> dialog;
    ~DialogGuard() { delete dialog.data(); }
};

bool showActive(QWidget &window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

QString focusName() {
    const QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : u"(none)"_s;
}

// The names of the controls the focus visits, one Tab (or Shift+Tab) at a time,
// starting where it is, until it comes back there or gives up.
QStringList walk(Qt::KeyboardModifiers modifiers) {
    QStringList names{focusName()};
    const QWidget *start = QApplication::focusWidget();
    for (int i = 0; i < 40 && start; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
        if (QApplication::focusWidget() == start)
            return names;
        names.append(focusName());
    }
    names.append(u"(no way back)"_s);
    return names;
}

// Turns the Options dialog's pages with Ctrl+Tab, or Ctrl+Shift+Tab for a negative count.
void turnPages(int turns) {
    for (int i = 0; i < qAbs(turns); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab,
                        turns > 0 ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
}

// What a screen reader announces a control by: the label bound to it, else its own
// name. A drop-down list's own name is only its chosen item, so a list needs a label.
QString spokenName(QWidget *control) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(control);
    if (!iface)
        return {};
    const auto labels = iface->relations(QAccessible::Label);
    if (!labels.isEmpty())
        return labels.first().first->text(QAccessible::Name);
    if (qobject_cast<QComboBox *>(control))
        return {};
    return iface->text(QAccessible::Name);
}

// The controls that Tab stops at: shown, enabled, taking focus by Tab. Of a set of
// option buttons only one is a stop; arrows move among them.
QStringList tabStops(const QWidget &dialog) {
    QStringList names;
    const auto controls = dialog.findChildren<QWidget *>();
    for (QWidget *w : controls) {
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            names.append(w->objectName());
    }
    names.sort();
    return names;
}

// The main window, shown, in a program folder of its own.
struct Window {
    QTemporaryDir folder;
    ScriptedPrompts prompts;
    MainWindow window{folder.path(), prompts};

    bool show() {
        window.showAtStart();
        return QTest::qWaitForWindowActive(&window);
    }
    // Opens a table of two columns and two entries, Bob without a phone.
    void openPhones() {
        const QString path = folder.filePath(u"phones.vmd"_s);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("Name\tPhone\t\r\nAnn\t555\t\r\nBob\t\t\r\n") < 0)
            qFatal("cannot write the table file");
        file.close();
        window.openTableFile(path);
    }
};

// The cell a table tells screen readers has the focus, by its text and its column's
// title, or "(none)".
QString focusedCell(QWidget *view) {
    QAccessibleTableInterface *table =
        QAccessible::queryAccessibleInterface(view)->tableInterface();
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            if (cell && cell->state().focused)
                return table->columnDescription(column) + u": "_s + cell->text(QAccessible::Name);
        }
    }
    return u"(none)"_s;
}

} // namespace

Q_DECLARE_METATYPE(Which)

class TestFocusChains : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tabVisitsEveryControlAndComesBack_data() {
        QTest::addColumn<Which>("which");
        QTest::addColumn<int>("pageTurns");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("new entry")
            << Which::NewEntry << 0 << QStringList{u"Command1"_s, u"ListView1"_s, u"Command2"_s,
                                                   u"Combo1"_s,   u"Text1"_s,     u"Command3"_s};
        QTest::newRow("edit entry")
            << Which::EditEntry << 0 << QStringList{u"Command3"_s, u"Text1"_s,     u"Combo1"_s,
                                                    u"Command2"_s, u"ListView1"_s, u"Command1"_s};
        QTest::newRow("edit column")
            << Which::EditColumn << 0 << QStringList{u"Combo1"_s, u"Command1"_s, u"Text1"_s};
        QTest::newRow("delete column, before a column is chosen")
            << Which::DeleteColumn << 0 << QStringList{u"Combo1"_s};
        QTest::newRow("options, table colour page")
            << Which::Options << 0
            << QStringList{u"TabStrip1"_s, u"Option1_4"_s, u"Check1"_s, u"Command1"_s};
        QTest::newRow("options, text colour page")
            << Which::Options << 1
            << QStringList{u"TabStrip1"_s, u"Option2_1"_s, u"Combo1"_s, u"Command1"_s};
        QTest::newRow("options, language page, turned back to")
            << Which::Options << -1 << QStringList{u"TabStrip1"_s, u"List1"_s, u"Command1"_s};
        QTest::newRow("about") << Which::About << 0
                               << QStringList{u"cmdOK"_s, u"cmdSysInfo"_s, u"Text1"_s, u"Text2"_s};
    }
    void tabVisitsEveryControlAndComesBack() {
        QFETCH(Which, which);
        QFETCH(int, pageTurns);
        QFETCH(QStringList, order);
        Fixture f;
        DialogGuard guard{f.open(which)};
        QDialog &dialog = *guard.dialog;
        QVERIFY(showActive(dialog));
        turnPages(pageTurns);

        QCOMPARE(walk(Qt::NoModifier), order);
        // Shift+Tab goes the same way back.
        QStringList back = order.mid(1);
        std::reverse(back.begin(), back.end());
        back.prepend(order.first());
        QCOMPARE(walk(Qt::ShiftModifier), back);
        // No control is left that only the mouse can reach.
        QStringList stops = order;
        stops.sort();
        QCOMPARE(tabStops(dialog), stops);
    }

    void deleteColumnIsReachedOnceAColumnIsChosen() {
        Fixture f;
        EditCommands commands(f.context);
        commands.setDialogRunner([](QDialog &dialog) {
            QVERIFY(showActive(dialog));
            QCOMPARE(focusName(), u"Combo1"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // chooses "Name"
            QCOMPARE(walk(Qt::NoModifier), (QStringList{u"Combo1"_s, u"Command1"_s}));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        });
        commands.deleteColumn();
        QCOMPARE(f.model.table().columnCount(), 1);
        QCOMPARE(f.model.table().columnTitle(0), u"Phone"_s);
    }

    void optionsChosenByKeyboard() {
        Fixture f;
        DialogGuard guard{f.open(Which::Options)};
        QVERIFY(showActive(*guard.dialog));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(focusName(), u"Option1_4"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // Blue to Red
        QCOMPARE(focusName(), u"Option1_5"_s);
        QCOMPARE(f.fields.tableColourIndex, u"5"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // Gridlines off
        QCOMPARE(f.fields.gridLines, u"0"_s);
        QVERIFY(!f.view.gridLines());

        // Ctrl+Tab turns the page from inside it, and the focus moves onto the new page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(guard.dialog->findChild<QTabBar *>(u"TabStrip1"_s)->currentIndex(), 1);
        QVERIFY(guard.dialog->findChild<QWidget *>(u"frmFont"_s)->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown, Qt::ControlModifier);
        QCOMPARE(guard.dialog->findChild<QTabBar *>(u"TabStrip1"_s)->currentIndex(), 2);
        QWidget *list = guard.dialog->findChild<QWidget *>(u"List1"_s);
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down); // English to Español
        QCOMPARE(f.fields.languageName, u"Español"_s);
        QTest::keyClick(list, Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(guard.dialog->findChild<QTabBar *>(u"TabStrip1"_s)->currentIndex(), 1);
    }

    void everyControlHasASpokenName_data() {
        QTest::addColumn<Which>("which");
        QTest::addColumn<int>("pageTurns");
        QTest::newRow("new entry") << Which::NewEntry << 0;
        QTest::newRow("edit entry") << Which::EditEntry << 0;
        QTest::newRow("edit column") << Which::EditColumn << 0;
        QTest::newRow("delete column") << Which::DeleteColumn << 0;
        QTest::newRow("options, table colour page") << Which::Options << 0;
        QTest::newRow("options, text colour page") << Which::Options << 1;
        QTest::newRow("options, language page") << Which::Options << 2;
        QTest::newRow("about") << Which::About << 0;
    }
    void everyControlHasASpokenName() {
        QFETCH(Which, which);
        QFETCH(int, pageTurns);
        Fixture f;
        QVERIFY(f.speakGerman());
        DialogGuard guard{f.open(which)};
        QVERIFY(showActive(*guard.dialog));
        turnPages(pageTurns);
        const auto controls = guard.dialog->findChildren<QWidget *>();
        int named = 0;
        for (QWidget *w : controls) {
            if (!w->isVisible() || w->focusPolicy() == Qt::NoFocus)
                continue;
            QVERIFY2(!spokenName(w).isEmpty(), qPrintable(w->objectName()));
            ++named;
        }
        QVERIFY(named > 0);
    }

    void captionlessControlsAreNamedByTheirLabelsOrTitle_data() {
        QTest::addColumn<Which>("which");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("expected");
        QTest::newRow("entry: column list by Label1")
            << Which::NewEntry << u"Combo1"_s << u"Spalte"_s;
        QTest::newRow("entry: text box by Label2") << Which::EditEntry << u"Text1"_s << u"Text"_s;
        QTest::newRow("entry: field list by the title")
            << Which::NewEntry << u"ListView1"_s << u"Neuer Eintrag"_s;
        QTest::newRow("edit column: list") << Which::EditColumn << u"Combo1"_s << u"Spalte"_s;
        QTest::newRow("edit column: new title by the title")
            << Which::EditColumn << u"Text1"_s << u"Spaltentitel bearbeiten"_s;
        QTest::newRow("delete column: list") << Which::DeleteColumn << u"Combo1"_s << u"Spalte"_s;
        QTest::newRow("options: font list by Label3")
            << Which::Options << u"Combo1"_s << u"Schriftart:"_s;
        QTest::newRow("options: language list by Label4")
            << Which::Options << u"List1"_s << u"Sprache der Oberfläche:"_s;
        QTest::newRow("about: description by the title")
            << Which::About << u"Text1"_s << u"Über Velmora"_s;
    }
    void captionlessControlsAreNamedByTheirLabelsOrTitle() {
        QFETCH(Which, which);
        QFETCH(QString, control);
        QFETCH(QString, expected);
        Fixture f;
        QVERIFY(f.speakGerman());
        DialogGuard guard{f.open(which)};
        auto *w = guard.dialog->findChild<QWidget *>(control);
        QVERIFY(w);
        QCOMPARE(spokenName(w), expected);
    }

    void colourButtonsTellTheirArrayApart() {
        Fixture f;
        DialogGuard guard{f.open(Which::Options)};
        auto describe = [&](const QString &name) {
            return QAccessible::queryAccessibleInterface(guard.dialog->findChild<QWidget *>(name))
                ->text(QAccessible::Description);
        };
        QCOMPARE(describe(u"Option1_0"_s), u"Table color:"_s);
        QCOMPARE(describe(u"Option2_0"_s), u"Font color:"_s);
    }

    void missingLanguageFileIsHeardWithTheList() {
        Fixture f;
        DialogGuard guard{f.open(Which::Options)};
        auto *options = qobject_cast<OptionsDialog *>(guard.dialog.data());
        QAccessibleInterface *list =
            QAccessible::queryAccessibleInterface(options->findChild<QWidget *>(u"List1"_s));
        options->markLoadError();
        QCOMPARE(list->text(QAccessible::Description), u"Error on load"_s);
        options->clearLoadError();
        QCOMPARE(list->text(QAccessible::Description), QString());
    }

    void tableAnnouncesTitlesAndCells() {
        Window w;
        QVERIFY(w.show());
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(w.window.listView());
        QCOMPARE(table->text(QAccessible::Name), u"Table1.vmd"_s);
        w.openPhones();
        QCOMPARE(table->text(QAccessible::Name), u"phones.vmd"_s);

        QAccessibleTableInterface *cells = table->tableInterface();
        QVERIFY(cells);
        QCOMPARE(cells->columnCount(), 2);
        QCOMPARE(cells->rowCount(), 2);
        QCOMPARE(cells->columnDescription(1), u"Phone"_s);
        QAccessibleInterface *cell = cells->cellAt(0, 1);
        QVERIFY(cell);
        QCOMPARE(cell->text(QAccessible::Name), u"555"_s);
        const auto headers = cell->tableCellInterface()->columnHeaderCells();
        QCOMPARE(headers.size(), 1);
        // Header cells are made anew for each call and belong to the caller, who
        // can only free them through the registry (uniqueId registers them).
        const QString title = headers.first()->text(QAccessible::Name);
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(headers.first()));
        QCOMPARE(title, u"Phone"_s);
    }

    void arrowsMoveTheCurrentCellAndAnnounceIt() {
        Window w;
        QVERIFY(w.show());
        w.openPhones();
        TableView *view = w.window.listView();
        QCOMPARE(focusName(), u"ListView1"_s);

        QCOMPARE(focusedCell(view), u"Name: Ann"_s);
        QTest::keyClick(view, Qt::Key_Right);
        QCOMPARE(focusedCell(view), u"Phone: 555"_s);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedCell(view), u"Phone: "_s);
        QCOMPARE(view->selectedEntry(), 1); // the whole entry follows the cell
        QTest::keyClick(view, Qt::Key_Left);
        QCOMPARE(focusedCell(view), u"Name: Bob"_s);
    }

    void menusOpenAndRunFromTheKeyboard() {
        Window w;
        QVERIFY(w.show());
        MainWindow &window = w.window;
        ScriptedPrompts &prompts = w.prompts;

        // Alt alone reaches the menu bar, even where captions carry no access keys.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Alt);
        QCOMPARE(window.menuBar()->activeAction()->objectName(), u"fileMenu"_s);
        QTest::keyClick(window.menuBar(), Qt::Key_Down);

        // Down walks each menu's enabled items in order (Undo and Redo wait for a
        // change); Right goes on to the next menu.
        QStringList reached, expected;
        // Items left hidden (the manual, where none is installed) are not reached.
        for (const MenuEntry &entry : mainMenuEntries()) {
            if (entry.kind == MenuEntry::Item && menuAction(window, entry.name)->isVisible() &&
                menuAction(window, entry.name)->isEnabled())
                expected.append(entry.name.toString());
        }
        for (int menu = 0; menu < 4; ++menu) {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(popup);
            const QAction *first = popup->activeAction();
            QVERIFY(first);
            do {
                reached.append(popup->activeAction()->objectName());
                QTest::keyClick(popup, Qt::Key_Down);
            } while (popup->activeAction() != first && reached.size() < 40);
            QTest::keyClick(popup, Qt::Key_Right);
        }
        QCOMPARE(reached, expected);

        // The walk wrapped round to File; Right opens Edit, and Return on its
        // first item, "Add column", runs the command.
        QCOMPARE(QApplication::activePopupWidget()->objectName(), u"file"_s);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Right);
        QMenu *edit = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(edit);
        QCOMPARE(edit->activeAction()->objectName(), u"newcolumn"_s);
        prompts.inputAnswers = {u"City"_s};
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(window.context().model->table().columnCount(), 1);
        QCOMPARE(window.context().model->table().columnTitle(0), u"City"_s);
    }
};

QTEST_MAIN(TestFocusChains)
#include "tst_focuschains.moc"
