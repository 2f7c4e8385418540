/*
 * Drives the options dialog by clicks, keys and an accessibility action, and checks what reaches
 * the main window's fields and its table view. Each test builds its own DialogFixture, sets the
 * starting state where it matters, and only then creates the dialog from f.context, because the
 * dialog reads that state while it is constructed. Choices take effect at once, so f.fields and
 * f.view can be compared right after an input. Where a test expects the dialog to close, a
 * QPointer watches it and turns null after flushDeletes().
 */
#include "dialogfixture.h"
#include "settings/colorpalette.h"
#include "settings/fixedtexts.h"
#include "settings/optionsdialog.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Finds a control by type and object name together, so a control of another class counts as
// missing too. Callers use the result without a null check.
template <typename T> T *child(QWidget *dialog, const QString &name) {
    T *w = dialog->findChild<T *>(name);
    // qFatal ends the whole test program instead of failing one test; a helper that returns a
    // pointer has no way to carry on without the control.
    if (!w)
        qFatal("missing control %s", qPrintable(name));
    return w;
}

// Array 1 holds the table colours and array 2 the text colours, each with indices 0 to 8; array 2
// with index 0 gives the name Option2_0.
QRadioButton *option(QWidget *dialog, int array, int index) {
    return child<QRadioButton>(dialog, u"Option%1_%2"_s.arg(array).arg(index));
}

// The index of the ticked button of an array, or -1.
int checkedOption(QWidget *dialog, int array) {
    for (int i = 0; i < 9; ++i) {
        if (option(dialog, array, i)->isChecked())
            return i;
    }
    return -1;
}

// Brings a tab to the front as the user does, by clicking it.
void showTab(QWidget *dialog, int tab) {
    // The dialog must be on screen before this is called. Controls on another tab sit in a hidden
    // frame, so tests call this before they click there.
    auto *tabs = child<QTabBar>(dialog, u"TabStrip1"_s);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
}

// Destroys what deleteLater left, as the event loop would.
void flushDeletes() {
    // Naming the event type delivers pending deletions right here, though no event loop is running
    // in the test; the null receiver means every object of this thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A state the main window may hold: the hidden fields and the table font.
struct State {
    // The colour indices and the grid line flag are text, as in the fields, so a row can also hold
    // something that is no number.
    QString language, tableColor, textColor, gridlines, font;
};

} // namespace

// Lets a State travel in a test data column through QVariant. The macro specialises a Qt template,
// so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(State)

class TestOptionsDialog : public QObject {
    Q_OBJECT

    static void apply(DialogFixture &f, const State &s) {
        // Must run before the dialog is created. The grid line flag goes to the field only;
        // bringing the view into line with it is left to the dialog.
        f.fields.languageName = s.language;
        f.fields.tableColourIndex = s.tableColor;
        f.fields.textColourIndex = s.textColor;
        f.fields.gridLines = s.gridlines;
        f.view.setFontName(s.font);
    }

private Q_SLOTS:
    // Opening shows the main window's state; a value outside the choices selects
    // nothing and leaves the table as it was.
    void stateAtOpening_data() {
        QTest::addColumn<State>("state");
        QTest::addColumn<int>("tableColor");
        QTest::addColumn<int>("textColor");
        QTest::addColumn<bool>("gridlines");
        QTest::addColumn<int>("font");
        QTest::addColumn<int>("language");

        // The expected values follow the column order: table colour, text colour, grid lines, font
        // row, language row. Rows count from 0 in list order, so Verdana, the fourth font, is 3
        // and Português, the sixth language, is 5.
        QTest::newRow("defaults") << State{u"English"_s, u"0"_s, u"1"_s, u"1"_s, u"MS Sans Serif"_s}
                                  << 0 << 1 << true << 0 << 0;
        QTest::newRow("all changed") << State{u"Português"_s, u"8"_s, u"4"_s, u"0"_s, u"Verdana"_s}
                                     << 8 << 4 << false << 3 << 5;
        QTest::newRow("another language, a serif")
            << State{u"Español"_s, u"3"_s, u"6"_s, u"1"_s, u"Times New Roman"_s} << 3 << 6 << true
            << 2 << 1;
        // Valid indices run from 0 to 8, so 9 lies just past the end and -1 just before the start.
        // Neither may tick a button, while font and language are still selected as usual.
        QTest::newRow("indices out of range")
            << State{u"Deutsch"_s, u"9"_s, u"-1"_s, u"1"_s, u"Tahoma"_s} << -1 << -1 << true << 1
            << 2;
        // QString::toInt() returns 0 for text such as "blue", and 0 is the index of White.
        // Expecting -1 makes sure a failed conversion is not taken for that choice.
        QTest::newRow("indices that are not numbers")
            << State{u"Italiano"_s, u"blue"_s, u""_s, u"1"_s, u"Tahoma"_s} << -1 << -1 << true << 1
            << 4;
        QTest::newRow("a font that is not one of the four")
            << State{u"English"_s, u"2"_s, u"1"_s, u"1"_s, u"Arial"_s} << 2 << 1 << true << -1 << 0;
        QTest::newRow("language names compare exactly")
            << State{u"english"_s, u"0"_s, u"1"_s, u"1"_s, u"Verdana"_s} << 0 << 1 << true << 3
            << -1;
    }
    void stateAtOpening() {
        QFETCH(State, state);
        QFETCH(int, tableColor);
        QFETCH(int, textColor);
        QFETCH(bool, gridlines);
        QFETCH(int, font);
        QFETCH(int, language);

        DialogFixture f;
        apply(f, state);
        // Marker colours, set before the dialog exists, show whether opening touched the view:
        // with table index 8 the palette's colour must replace 12345, with index 9 it must still
        // be there.
        f.view.setBackColor(12345);
        f.view.setForeColor(54321);
        // Created on the heap because the dialog deletes itself when Command1 closes it; a local
        // object would then be destroyed twice.
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);

        QCOMPARE(checkedOption(dialog, 1), tableColor);
        QCOMPARE(checkedOption(dialog, 2), textColor);
        QCOMPARE(child<QCheckBox>(dialog, u"Check1"_s)->isChecked(), gridlines);
        QCOMPARE(child<QComboBox>(dialog, u"Combo1"_s)->currentIndex(), font);
        QCOMPARE(child<QListWidget>(dialog, u"List1"_s)->currentRow(), language);
        // A list keeps its current row and its selection apart, so the row number alone would not
        // prove that the item is highlighted.
        QCOMPARE(child<QListWidget>(dialog, u"List1"_s)->selectedItems().size(),
                 language < 0 ? 0 : 1);
        // Selecting runs the choice: the palette colour, where one is selected.
        QCOMPARE(f.view.backColor(), tableColor < 0 ? 12345 : colorPalette[tableColor].background);
        QCOMPARE(f.view.foreColor(), textColor < 0 ? 54321 : colorPalette[textColor].text);
        // Otherwise nothing changes: fields, font and language stay as they were.
        QCOMPARE(f.fields.languageName, state.language);
        QCOMPARE(f.fields.tableColourIndex, state.tableColor);
        QCOMPARE(f.fields.textColourIndex, state.textColor);
        QCOMPARE(f.view.fontName(), state.font);
        // apply() never set this on the view, so a match shows that the dialog carried the flag
        // over from the field.
        QCOMPARE(f.view.gridLines(), gridlines);

        // Accepting without a change must not tidy up unknown values: "english" and "Arial" are
        // still there after the dialog has gone.
        child<QPushButton>(dialog, u"Command1"_s)->click();
        flushDeletes();
        QVERIFY(dialog.isNull());
        QCOMPARE(f.fields.languageName, state.language);
        QCOMPARE(f.view.fontName(), state.font);
    }

    // The nine colours of each array, as the settings file stores them.
    void colorChoices_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<qint32>("background");
        QTest::addColumn<qint32>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("White") << 0 << 16777215 << 16777215 << u"White"_s;
        // The only row whose table and text values differ. Both are negative, which is why the
        // columns are signed 32-bit numbers.
        QTest::newRow("Black") << 1 << qint32(-2147483641) << qint32(-2147483630) << u"Black"_s;
        QTest::newRow("Gray") << 2 << 14737632 << 14737632 << u"Gray"_s;
        QTest::newRow("Yellow") << 3 << 12648447 << 12648447 << u"Yellow"_s;
        QTest::newRow("Blue") << 4 << 16711680 << 16711680 << u"Blue"_s;
        QTest::newRow("Red") << 5 << 12632319 << 12632319 << u"Red"_s;
        QTest::newRow("Green") << 6 << 12648384 << 12648384 << u"Green"_s;
        QTest::newRow("Orange") << 7 << 12640511 << 12640511 << u"Orange"_s;
        QTest::newRow("Pink") << 8 << 16761087 << 16761087 << u"Pink"_s;
    }
    void colorChoices() {
        QFETCH(int, index);
        QFETCH(qint32, background);
        QFETCH(qint32, text);
        QFETCH(QString, caption);
        DialogFixture f;
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        dialog->show();
        // Picks a neighbouring button, wrapping from 8 to 0. Clicking it first ensures that the
        // later click on the text colour really changes the selection, even if that button was
        // ticked at opening.
        const int other = (index + 1) % 9;

        QTest::mouseClick(option(dialog, 1, index), Qt::LeftButton);
        QCOMPARE(f.view.backColor(), background);
        QCOMPARE(f.fields.tableColourIndex, QString::number(index));
        showTab(dialog, 1);
        QTest::mouseClick(option(dialog, 2, other), Qt::LeftButton);
        QTest::mouseClick(option(dialog, 2, index), Qt::LeftButton);
        QCOMPARE(f.view.foreColor(), text);
        QCOMPARE(f.fields.textColourIndex, QString::number(index));
        QCOMPARE(option(dialog, 1, index)->text(), caption);
        QCOMPARE(option(dialog, 2, index)->text(), caption);
        // The table draws the colour the value stands for.
        QCOMPARE(f.view.palette().color(QPalette::Base), resolveColorValue(background, QPalette()));
        // The button wears the colour it offers as its own background, so it has to resolve the
        // stored value just as the table does.
        QCOMPARE(option(dialog, 1, index)->palette().color(QPalette::Window),
                 resolveColorValue(background, QPalette()));
        // This dialog was never closed and so has not deleted itself. It is destroyed while the
        // fixture it was given still exists.
        delete dialog;
    }

    void blueTableWithWhiteText() {
        DialogFixture f;
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        dialog->show();
        QTest::mouseClick(option(dialog, 1, 4), Qt::LeftButton);
        showTab(dialog, 1);
        QTest::mouseClick(option(dialog, 2, 0), Qt::LeftButton);
        // Blue is stored as 16711680, which is 255 times 65536, so the blue part sits in the third
        // byte and red in the lowest, the reverse of Qt's own RGB order. Reading it the Qt way
        // would give red.
        QCOMPARE(f.view.palette().color(QPalette::Base), QColor(0, 0, 255));
        QCOMPARE(f.view.palette().color(QPalette::Text), QColor(255, 255, 255));
        QCOMPARE(f.fields.tableColourIndex, u"4"_s);
        QCOMPARE(f.fields.textColourIndex, u"0"_s);
        delete dialog;
        // A later opening selects the same buttons.
        dialog = new OptionsDialog(f.context);
        // The first dialog was deleted without pressing Command1, so these selections can only
        // come from the indices stored at each click.
        QCOMPARE(checkedOption(dialog, 1), 4);
        QCOMPARE(checkedOption(dialog, 2), 0);
        delete dialog;
    }

    // Grid lines and font follow the box and the list at once.
    void gridlinesAndFont() {
        DialogFixture f;
        // Starts on row 0 so that choosing row 3 below is a real change; a combo box sends no
        // change signal for the row it already shows.
        f.view.setFontName(u"MS Sans Serif"_s);
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        dialog->show();
        auto *check = child<QCheckBox>(dialog, u"Check1"_s);
        // The first click has to clear the box, so this relies on the fixture starting with grid
        // lines on.
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(!f.view.gridLines());
        QCOMPARE(f.fields.gridLines, u"0"_s);
        QTest::mouseClick(check, Qt::LeftButton);
        QVERIFY(f.view.gridLines());
        QCOMPARE(f.fields.gridLines, u"1"_s);

        showTab(dialog, 1);
        auto *combo = child<QComboBox>(dialog, u"Combo1"_s);
        QCOMPARE(combo->count(), 4);
        combo->setCurrentIndex(3);
        QCOMPARE(f.view.fontName(), u"Verdana"_s);
        // Looks at the font the view really draws with, not just the name it remembers. value(0)
        // also copes with an empty list, where indexing would not.
        QCOMPARE(f.view.font().families().value(0), u"Verdana"_s);
        delete dialog;
    }

    // A choice the box did not show before it opened is put right at opening: the
    // box holds the flag, and the table follows it.
    void gridlinesFollowTheBoxFromCreation_data() {
        QTest::addColumn<QString>("text4");
        QTest::addColumn<bool>("ticked");
        QTest::newRow("1") << u"1"_s << true;
        QTest::newRow("0") << u"0"_s << false;
        // Any number other than zero ticks the box, but the text is not kept: after opening, "2"
        // has become "1", and "yes" in the next row has become "0".
        QTest::newRow("another number") << u"2"_s << true;
        QTest::newRow("not a number") << u"yes"_s << false;
    }
    void gridlinesFollowTheBoxFromCreation() {
        QFETCH(QString, text4);
        QFETCH(bool, ticked);
        DialogFixture f;
        f.fields.gridLines = text4;
        // Gives the view the opposite setting, so the test passes only if creating the dialog
        // corrects it without any click.
        f.view.setGridLines(!ticked);
        OptionsDialog dialog(f.context);
        QCOMPARE(child<QCheckBox>(&dialog, u"Check1"_s)->isChecked(), ticked);
        QCOMPARE(f.view.gridLines(), ticked);
        QCOMPARE(f.fields.gridLines, ticked ? u"1"_s : u"0"_s);
    }

    // The language is written at once; the dialog opened next speaks it.
    void languageChoice() {
        DialogFixture f;
        // The file holds just two texts on purpose, so the test also shows what happens to
        // captions a translation leaves out.
        f.writeLanguageFile(u"Deutsch"_s, {{key::optioncaption_frm, u"Optionen"_s},
                                           {key::optionslanguagecaption_strip, u"Sprache"_s}});
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        dialog->show();
        QCOMPARE(dialog->windowTitle(), u"Options"_s);
        showTab(dialog, 2);
        auto *list = child<QListWidget>(dialog, u"List1"_s);
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names.append(list->item(i)->text());
        QCOMPARE(names, (QStringList{u"English"_s, u"Español"_s, u"Deutsch"_s, u"Français"_s,
                                     u"Italiano"_s, u"Português"_s}));
        // Item rectangles are in the coordinates of the viewport, the inner widget that receives
        // the mouse, so the click goes there and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2)).center());
        QCOMPARE(f.fields.languageName, u"Deutsch"_s);
        // This dialog keeps its texts; the next one takes the German file's.
        QCOMPARE(dialog->windowTitle(), u"Options"_s);
        child<QPushButton>(dialog, u"Command1"_s)->click();
        flushDeletes();
        QVERIFY(dialog.isNull());
        OptionsDialog next(f.context);
        QCOMPARE(next.windowTitle(), u"Optionen"_s);
        QCOMPARE(child<QTabBar>(&next, u"TabStrip1"_s)->tabText(2), u"Sprache"_s);
        // The German file has no text for this tab, so the built-in English one fills the gap.
        QCOMPARE(child<QTabBar>(&next, u"TabStrip1"_s)->tabText(0), u"Background"_s);
        QCOMPARE(child<QListWidget>(&next, u"List1"_s)->currentRow(), 2);
    }

    // Pins the English captions for a fixture without a language file, together with the object
    // names by which the tests find the controls. Renaming a control breaks its lookup in child().
    void builtInTexts() {
        DialogFixture f;
        OptionsDialog dialog(f.context);
        auto *tabs = child<QTabBar>(&dialog, u"TabStrip1"_s);
        QCOMPARE(dialog.objectName(), u"options"_s);
        QCOMPARE(dialog.windowTitle(), u"Options"_s);
        QCOMPARE(tabs->count(), 3);
        QCOMPARE(tabs->tabText(0), u"Background"_s);
        QCOMPARE(tabs->tabText(1), u"Font"_s);
        QCOMPARE(tabs->tabText(2), u"Language"_s);
        QCOMPARE(child<QPushButton>(&dialog, u"Command1"_s)->text(), u"Accept"_s);
        QCOMPARE(child<QLabel>(&dialog, u"Label1"_s)->text(), u"Table color:"_s);
        QCOMPARE(child<QLabel>(&dialog, u"Label2"_s)->text(), u"Font color:"_s);
        QCOMPARE(child<QLabel>(&dialog, u"Label3"_s)->text(), u"Font type:"_s);
        QCOMPARE(child<QLabel>(&dialog, u"Label4"_s)->text(), u"Interface language:"_s);
        QCOMPARE(child<QLabel>(&dialog, u"Label5"_s)->text(),
                 u"*Language reset requires restart (click)"_s);
        QCOMPARE(child<QCheckBox>(&dialog, u"Check1"_s)->text(), u"Gridlines"_s);
        QStringList fonts;
        auto *combo = child<QComboBox>(&dialog, u"Combo1"_s);
        for (int i = 0; i < combo->count(); ++i)
            fonts.append(combo->itemText(i));
        QCOMPARE(fonts, (QStringList{u"MS Sans Serif"_s, u"Tahoma"_s, u"Times New Roman"_s,
                                     u"Verdana"_s}));
        // The user can pick one of the four names but cannot type another.
        QVERIFY(!combo->isEditable());
    }

    // Each tab shows its own frame and hides the other two.
    void tabsShowOneFrame() {
        DialogFixture f;
        OptionsDialog dialog(f.context);
        dialog.show();
        const QStringList frames{u"frmBackground"_s, u"frmFont"_s, u"frmLanguage"_s};
        // isVisible() is true only when the parents are shown as well, so the dialog must be on
        // screen before this is called.
        auto visibleFrames = [&] {
            QStringList out;
            for (const QString &name : frames) {
                if (child<QWidget>(&dialog, name)->isVisible())
                    out.append(name);
            }
            return out;
        };
        QCOMPARE(visibleFrames(), QStringList{u"frmBackground"_s});
        // The starting tab is checked before the loop. The order then leaves and revisits the
        // first tab, and reaches the last one from both of the others.
        for (int tab : {1, 2, 0, 2}) {
            showTab(&dialog, tab);
            QCOMPARE(visibleFrames(), QStringList{frames[tab]});
        }
    }

    // The mark of a missing language file shows on the dialog made at start-up and
    // goes with it; a dialog made later is unmarked.
    void errorOnLoadMark() {
        DialogFixture f;
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        auto *label6 = child<QLabel>(dialog, u"Label6"_s);
        QVERIFY(label6->text().isEmpty());
        // Before the dialog is shown, isVisible() would be false for all its children; isHidden()
        // tells whether this label itself was hidden.
        QVERIFY(label6->isHidden());
        dialog->markLoadError();
        dialog->show();
        // The label sits on the language tab, so it becomes visible only once that tab is in
        // front, even though it was marked before.
        showTab(dialog, 2);
        QCOMPARE(label6->text(), u"Error on load"_s);
        QVERIFY(label6->isVisible());
        QCOMPARE(label6->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        dialog->close(); // the close box
        flushDeletes();
        QVERIFY(dialog.isNull());

        // Built from the same context as the marked dialog, so the mark must have lived in that
        // dialog and not in the shared state.
        OptionsDialog fresh(f.context);
        QVERIFY(child<QLabel>(&fresh, u"Label6"_s)->text().isEmpty());
        QVERIFY(child<QLabel>(&fresh, u"Label6"_s)->isHidden());
    }

    // Clearing a mark that was never set must not bring up an empty label.
    void clearedMarkStaysHidden() {
        DialogFixture f;
        OptionsDialog dialog(f.context);
        dialog.clearLoadError();
        auto *label6 = child<QLabel>(&dialog, u"Label6"_s);
        QVERIFY(label6->text().isEmpty());
        QVERIFY(label6->isHidden());
    }

    // Neither Enter nor Escape closes it: its one button is neither default nor cancel.
    void enterAndEscapeDoNothing() {
        DialogFixture f;
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        dialog->show();
        // Keys are sent only once the window is on screen, so that the dialog staying open says
        // something about the keys.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // A plain QDialog closes on Escape, and its push buttons are autoDefault, so Enter would
        // press one. A button added to the dialog needs that switched off, or this test fails.
        QTest::keyClick(dialog, Qt::Key_Escape);
        QTest::keyClick(dialog, Qt::Key_Return);
        // Without this a dialog that had closed would still be waiting for its deletion, and the
        // pointer would not yet be null.
        flushDeletes();
        QVERIFY(!dialog.isNull());
        QVERIFY(dialog->isVisible());
        delete dialog;
    }

    // Enter presses Accept when Accept has the focus, as with any focused button.
    void enterPressesAFocusedAccept() {
        DialogFixture f;
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto *accept = child<QPushButton>(dialog, u"Command1"_s);
        accept->setFocus();
        // The same key as in the test above, now sent to the focused button: here it must close
        // the dialog, and the null pointer proves that it did.
        QTest::keyClick(accept, Qt::Key_Return);
        flushDeletes();
        QVERIFY(dialog.isNull());
    }

    // A colour applies however its button becomes checked: by the arrow keys, or by
    // a screen reader's toggle action, not only by a click.
    void colourAppliesWhenItsButtonIsChecked() {
        DialogFixture f;
        QPointer<OptionsDialog> dialog = new OptionsDialog(f.context);
        dialog->show();
        QAccessibleInterface *blue = QAccessible::queryAccessibleInterface(option(dialog, 1, 4));
        // Either pointer may be null, and QVERIFY leaves the test before the next line would use
        // it.
        QVERIFY(blue && blue->actionInterface());
        // Toggling changes the checked state without a clicked signal, so a dialog that listened
        // for clicks alone would miss the new colour.
        blue->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(option(dialog, 1, 4)->isChecked());
        QCOMPARE(f.view.backColor(), colorPalette[4].background);
        QCOMPARE(f.fields.tableColourIndex, u"4"_s);

        showTab(dialog, 1);
        // Focus alone does not check a button. The Down key then moves from button 0 to button 1
        // and checks it, which has to apply colour 1.
        option(dialog, 2, 0)->setFocus();
        QTest::keyClick(option(dialog, 2, 0), Qt::Key_Down);
        QCOMPARE(checkedOption(dialog, 2), 1);
        QCOMPARE(f.view.foreColor(), colorPalette[1].text);
        QCOMPARE(f.fields.textColourIndex, u"1"_s);
        delete dialog;
    }

    // Every caption fits its control, in English, in each of the program's own
    // translations and in a long one; the dialog grows where it must.
    void captionsFit_data() {
        QTest::addColumn<QString>("language");
        for (QStringView name : fixedtexts::languageNames)
            QTest::newRow(name.toUtf8().constData()) << name.toString();
        // The null name marks the row whose texts are written in the test itself; the other rows
        // load a language's own file or use the built-in English.
        QTest::newRow("long translation") << QString();
    }
    void captionsFit() {
        QFETCH(QString, language);
        DialogFixture f;
        if (language.isEmpty()) {
            // Borrows the name of a real language, but the file written under it holds the longer
            // texts below.
            f.fields.languageName = u"Français"_s;
            f.writeLanguageFile(
                u"Français"_s,
                {{key::optionsbackgroundgridlines_frm, u"Afficher le quadrillage du tableau"_s},
                 {key::optionsorange_frm, u"Orange foncé"_s},
                 {key::optionsfonttypelabel_frm, u"Type de police :"_s},
                 {key::optionslanguagelabel_frm, u"Langue de l'interface :"_s},
                 {key::optionsaccept_frm, u"Accepter les changements"_s},
                 {key::optionslanguagereset_frm,
                  u"*Le changement de langue demande un redémarrage (cliquer)"_s}});
        } else {
            f.fields.languageName = language;
            // English is built in and has no file to install. For the others a failed install must
            // stop the row, since the dialog would show English captions and the check would prove
            // nothing about the translation.
            if (language != fixedtexts::englishLanguage)
                QVERIFY(f.installLanguageFile(language));
        }
        OptionsDialog dialog(f.context);
        dialog.show();
        for (int tab = 0; tab < 3; ++tab) {
            // Only one frame is visible at a time, so the captions are checked again with each tab
            // in front.
            showTab(&dialog, tab);
            const QStringList cut = cutCaptions(&dialog);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
        }
        // Integer division gives 217, less 10 leaves 207 as the smallest width allowed. The dialog
        // may grow for long captions but must not shrink below this for short ones.
        QVERIFY(dialog.width() >= 3255 / 15 - 10);
    }
};

QTEST_MAIN(TestOptionsDialog)
#include "tst_optionsdialog.moc"
