/*
 * Drives the entry dialog in its two modes, adding an entry and editing one, and checks its
 * captions, focus, keys and field handling. Tests that care about the table go through
 * throughCommand(), where the command opens the dialog, the test works its controls, and the
 * command then applies the result. Tests that only look at the dialog build it directly over the
 * fixture's table. Texts take two steps to get there: setting a field stores the text inside the
 * dialog, and confirming lets the command write it to the table.
 */
#include "editingfixture.h"

#include "editing/entrydialog.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace velmora;
using namespace Qt::StringLiterals;

// Lets QTest::addColumn and QFETCH carry the mode as a value. The macro has to stand outside any
// namespace, hence the fully qualified name.
Q_DECLARE_METATYPE(velmora::EntryDialog::Mode)

namespace {

using Mode = EntryDialog::Mode;

// The dialog's controls by their names.
struct Controls {
    // findChild() gives null for a name it cannot find, which complete() checks. The dialog keeps
    // ownership of its widgets, so a Controls must not be used after its dialog is gone.
    explicit Controls(QDialog &d)
        : label1(d.findChild<QLabel *>(u"Label1"_s)), label2(d.findChild<QLabel *>(u"Label2"_s)),
          combo(d.findChild<QComboBox *>(u"Combo1"_s)), text(d.findChild<QLineEdit *>(u"Text1"_s)),
          set(d.findChild<QPushButton *>(u"Command3"_s)),
          list(d.findChild<QTreeWidget *>(u"ListView1"_s)),
          cancel(d.findChild<QPushButton *>(u"Command2"_s)),
          confirm(d.findChild<QPushButton *>(u"Command1"_s)) {}

    // True only if all eight lookups succeeded. The captions test asks this for both modes; the
    // other tests use the pointers directly.
    bool complete() const {
        return label1 && label2 && combo && text && set && list && cancel && confirm;
    }

    // Types a text for the chosen column and presses "Set field text".
    void setField(const QString &value) const {
        // Replaces whatever the box showed. The button then stores the text and moves the dialog
        // on to the next column, so calls in a row fill the columns from left to right.
        text->setText(value);
        set->click();
    }

    // Reads the second column of the list, where the texts stand next to their titles, with one
    // row per table column. It shows what the dialog holds before anything is confirmed.
    QStringList listTexts() const {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out.append(list->topLevelItem(i)->text(1));
        return out;
    }

    QLabel *label1, *label2;
    QComboBox *combo;
    QLineEdit *text;
    QPushButton *set;
    QTreeWidget *list;
    QPushButton *cancel, *confirm;
};

// Shows the dialog and gives back the names of the controls the focus visits,
// starting where it opens, one Tab at a time.
QStringList focusWalk(QDialog &dialog, int steps) {
    // Keyboard focus needs an active window. If the window does not become active in time, the
    // marker text returned below fails the comparison and names the cause.
    dialog.show();
    dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&dialog))
        return {u"not active"_s};
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        // The name is noted before Tab is pressed, so the first one in the list is the control
        // that has the focus on opening.
        QWidget *focus = QApplication::focusWidget();
        names.append(focus ? focus->objectName() : QString());
        // Without a focused control the key goes to the dialog itself, since there must be some
        // widget to send it to.
        QTest::keyClick(focus ? focus : &dialog, Qt::Key_Tab);
    }
    return names;
}

// Opens the entry dialog as the Edit menu does (New: Add entry; Edit: Edit selected
// entry, on the first entry) for `use` to work, and returns once the command applied it.
template <typename Use> void throughCommand(EditingFixture &f, Mode mode, Use &&use) {
    // The mode decides which command is run, and the fixture hands the dialog that command opens
    // to the callback as an EntryDialog.
    f.throughCommand<EntryDialog>(
        mode == Mode::New ? &EditCommands::addEntry : &EditCommands::editSelectedEntry, use);
}

// A dialog over the fixture's table in the fixture's language, to look at.
std::unique_ptr<EntryDialog> dialogOn(EditingFixture &f, Mode mode, qsizetype entry = -1) {
    // No command stands behind this dialog, so nothing done in it reaches the table. The default
    // of -1 suits a new entry, which has no existing one to load.
    return std::make_unique<EntryDialog>(f.table(), f.context.strings(), mode, entry);
}

} // namespace

// Each test, and each data row of it, works on a fixture of its own, so what one dialog changed is
// not seen by the next.
class TestEntryDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keys and defaults run in the same order: window caption, column label, text label, set
    // button, cancel button, confirm button. The test relies on these positions, using 1 and 2 for
    // the list's header and 3 for the set button.
    void captionsComeFromTheLanguageFileAtEveryOpening_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("defaults");
        QTest::newRow("new") << Mode::New << u"newentry"_s
                             << QStringList{u"newentrycaption_frm"_s,
                                            u"newentrycolumnlabel_frm"_s,
                                            u"newentrytextlabel_frm"_s,
                                            u"newentryset_frm"_s,
                                            u"newentrycancel_frm"_s,
                                            u"newentryedit_frm"_s}
                             << QStringList{u"New entry"_s,      u"Column"_s, u"Text"_s,
                                            u"Set field text"_s, u"Cancel"_s, u"Add entry"_s};
        // The two modes use separate keys, although only the window caption and the confirm button
        // have different default texts.
        QTest::newRow("edit") << Mode::Edit << u"editentry"_s
                              << QStringList{u"editentrycaption_frm"_s,
                                             u"editentrycolumnlabel_frm"_s,
                                             u"editentrytextlabel_frm"_s,
                                             u"editentryset_frm"_s,
                                             u"editentrycancel_frm"_s,
                                             u"editentryedit_frm"_s}
                              << QStringList{u"Edit entry"_s,     u"Column"_s, u"Text"_s,
                                             u"Set field text"_s, u"Cancel"_s, u"Edit entry"_s};
    }
    // Opens the dialog twice in one run: first with the default texts, then after a language file
    // was written. The second dialog must show the new texts although the first was built from the
    // old ones.
    void captionsComeFromTheLanguageFileAtEveryOpening() {
        QFETCH(Mode, mode);
        QFETCH(QString, name);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, defaults);
        EditingFixture f;
        f.fill({u"A"_s}, {{u"x"_s}});
        // Collects eight texts: the six captions in the order of the keys, and then the two header
        // titles of the list, which repeat the column and text labels.
        auto captions = [&](QDialog &d) {
            const Controls c(d);
            return QStringList{d.windowTitle(),
                               c.label1->text(),
                               c.label2->text(),
                               c.set->text(),
                               c.cancel->text(),
                               c.confirm->text(),
                               c.list->headerItem()->text(0),
                               c.list->headerItem()->text(1)};
        };
        {
            // The block destroys the first dialog before the language changes, so the second one
            // starts afresh.
            EntryDialog d(f.table(), f.context.strings(), mode, 0);
            QCOMPARE(d.objectName(), name);
            QVERIFY(Controls(d).complete());
            QCOMPARE(captions(d), (defaults + QStringList{defaults[1], defaults[2]}));
        }
        f.fields.languageName = u"Deutsch"_s;
        // The keys are kept as views into the strings of the fetched list, which therefore has to
        // outlive this one.
        QList<std::pair<QStringView, QString>> values;
        QStringList translated;
        for (const QString &k : keys) {
            // The key itself becomes part of the caption, so two captions swapped by mistake would
            // not match.
            translated.append(u"T-"_s + k);
            values.append({k, translated.last()});
        }
        values[3].second = QString(); // present but empty: no text, not the default
        translated[3] = QString();
        f.writeLanguageFile(values);
        // strings() is called again here, after the file was written, so that the new dialog gets
        // the translated texts.
        EntryDialog d(f.table(), f.context.strings(), mode, 0);
        QCOMPARE(captions(d), (translated + QStringList{translated[1], translated[2]}));
    }

    // A new entry opens on the confirm button and an edit on the set button, and the two walks run
    // in opposite directions. With six controls the seventh name is the first one again, which
    // shows that the focus wraps.
    void tabOrderAndFirstFocus_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QStringList>("walk");
        QTest::newRow("new") << Mode::New << QStringList{u"A"_s}
                             << QStringList{u"Command1"_s, u"ListView1"_s, u"Command2"_s,
                                            u"Combo1"_s,   u"Text1"_s,     u"Command3"_s,
                                            u"Command1"_s};
        QTest::newRow("edit") << Mode::Edit << QStringList{u"A"_s}
                              << QStringList{u"Command3"_s, u"Text1"_s,     u"Combo1"_s,
                                             u"Command2"_s, u"ListView1"_s, u"Command1"_s,
                                             u"Command3"_s};
        // Without columns the set and confirm buttons are disabled and Tab passes them by. The
        // focus then opens on the next control in that mode's order: the list for a new entry, the
        // text box for an edit.
        QTest::newRow("new without columns")
            << Mode::New << QStringList{}
            << QStringList{u"ListView1"_s, u"Command2"_s, u"Combo1"_s, u"Text1"_s};
        QTest::newRow("edit without columns")
            << Mode::Edit << QStringList{}
            << QStringList{u"Text1"_s, u"Combo1"_s, u"Command2"_s, u"ListView1"_s};
    }
    void tabOrderAndFirstFocus() {
        QFETCH(Mode, mode);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, walk);
        EditingFixture f;
        f.fill(titles, {{u"x"_s}});
        EntryDialog d(f.table(), f.context.strings(), mode, 0);
        // The expected list also sets the number of steps, so both lists have the same length.
        QCOMPARE(focusWalk(d, int(walk.size())), walk);
    }

    void withoutColumnsOnlyCancelWorks_data() {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("new") << Mode::New;
        QTest::newRow("edit: entries kept after their columns went") << Mode::Edit;
    }
    void withoutColumnsOnlyCancelWorks() {
        QFETCH(Mode, mode);
        EditingFixture f;
        // The entry has two texts but the table has no column to show them in.
        f.fill({}, {{u"x"_s, u"y"_s}});
        // A check that fails in here returns from the callback only. The failure is recorded, and
        // the test function carries on after throughCommand().
        throughCommand(f, mode, [](EntryDialog &d) {
            const Controls c(d);
            QCOMPARE(c.combo->count(), 0);
            QCOMPARE(c.list->topLevelItemCount(), 0);
            QVERIFY(!c.set->isEnabled());
            QVERIFY(!c.confirm->isEnabled());
            QVERIFY(c.cancel->isEnabled());
            c.cancel->click();
            QCOMPARE(d.result(), int(QDialog::Rejected));
        });
        // The texts without columns are still there in both modes, and no entry was added.
        QCOMPARE(f.allFields(), (QList<QStringList>{{u"x"_s, u"y"_s}}));
    }

    // Follows the chosen column through 0, 1, 2 and back to 0 as texts are set, and checks that
    // the text box shows what the dialog already holds for the column it arrives at.
    void setFieldTextWalksAndWraps() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s, u"C"_s}, {});
        throughCommand(f, Mode::New, [&](EntryDialog &d) {
            const Controls c(d);
            QCOMPARE(c.combo->currentIndex(), 0);
            QCOMPARE(c.text->text(), QString());
            c.setField(u"a"_s);
            QCOMPARE(c.combo->currentIndex(), 1);
            c.setField(u"b"_s);
            c.setField(u"c"_s);
            // From the last column back to the first, showing its text.
            QCOMPARE(c.combo->currentIndex(), 0);
            QCOMPARE(c.text->text(), u"a"_s);
            QCOMPARE(c.listTexts(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
            // Column 0 is set a second time, which replaces "a" and moves on to column 1.
            c.setField(u"a2"_s);
            QCOMPARE(c.text->text(), u"b"_s); // the next column's current text
            c.confirm->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
            QVERIFY(f.allFields().isEmpty()); // the command, not the dialog, adds it
        });
        QCOMPARE(f.allFields(), (QList<QStringList>{{u"a2"_s, u"b"_s, u"c"_s}}));
    }

    // With a single column the step after it wraps to itself, so the box goes on showing the text
    // just set.
    void oneColumnStaysOnIt() {
        EditingFixture f;
        f.fill({u"Only"_s}, {});
        throughCommand(f, Mode::New, [](EntryDialog &d) {
            const Controls c(d);
            c.setField(u"x"_s);
            QCOMPARE(c.combo->currentIndex(), 0);
            QCOMPARE(c.text->text(), u"x"_s);
            c.confirm->click();
        });
        QCOMPARE(f.allFields(), (QList<QStringList>{{u"x"_s}}));
    }

    // Two columns share a title, so looking the column up by its title could hit the first one.
    // The text set at position 1 must land in the second field and leave the first empty.
    void choiceIsByPosition() {
        EditingFixture f;
        f.fill({u"Same"_s, u"Same"_s, u"Other"_s}, {});
        throughCommand(f, Mode::New, [](EntryDialog &d) {
            const Controls c(d);
            QCOMPARE(c.combo->count(), 3);
            c.combo->setCurrentIndex(1);         // the second "Same"
            QCOMPARE(c.text->text(), QString()); // choosing fills in nothing
            c.setField(u"second"_s);
            QCOMPARE(c.combo->currentIndex(), 2);
            c.confirm->click();
        });
        // Only one field was set, yet the new entry holds a text for each of the three columns,
        // the others empty.
        QCOMPARE(f.allFields(), (QList<QStringList>{{QString(), u"second"_s, QString()}}));
    }

    // With the list box at -1 there is no field to store into. Setting a text then drops it,
    // chooses column 0 and loads that column's "a" over what was typed.
    void noColumnChosenFallsBackToTheFirst() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {{u"a"_s, u"b"_s}});
        const auto d = dialogOn(f, Mode::Edit, 0);
        const Controls c(*d);
        // Passes through column 1 first, so the box has left column 0 before the choice is
        // cleared.
        c.combo->setCurrentIndex(1);
        c.combo->setCurrentIndex(-1);
        c.setField(u"lost"_s);
        QCOMPARE(c.combo->currentIndex(), 0);
        QCOMPARE(c.text->text(), u"a"_s);
        QCOMPARE(c.listTexts(), (QStringList{u"a"_s, u"b"_s}));
    }

    // The text typed into the box is expected in none of the rows. Confirming a new entry still
    // adds one, with an empty text for each of the two columns.
    void onlySetTextsReachTheTable_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QList<QStringList>>("after");
        const QStringList entry{u"a"_s, u"b"_s};
        QTest::newRow("new, confirmed")
            << Mode::New << true << QList<QStringList>{entry, {QString(), QString()}};
        QTest::newRow("new, cancelled") << Mode::New << false << QList<QStringList>{entry};
        QTest::newRow("edit, confirmed") << Mode::Edit << true << QList<QStringList>{entry};
        QTest::newRow("edit, cancelled") << Mode::Edit << false << QList<QStringList>{entry};
    }
    void onlySetTextsReachTheTable() {
        QFETCH(Mode, mode);
        QFETCH(bool, confirm);
        QFETCH(QList<QStringList>, after);
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {{u"a"_s, u"b"_s}});
        throughCommand(f, mode, [&](EntryDialog &d) {
            const Controls c(d);
            // Fills the box without pressing the set button, so the dialog's own fields stay as
            // they were loaded.
            c.text->setText(u"typed but never set"_s);
            if (confirm)
                c.confirm->click();
            else
                c.cancel->click();
        });
        QCOMPARE(f.allFields(), after);
    }

    // The field is set, but a set text stays inside the dialog until it is confirmed. Closing
    // counts as rejecting, so the command writes nothing.
    void closeBoxChangesNothing() {
        EditingFixture f;
        f.fill({u"A"_s}, {{u"a"_s}});
        throughCommand(f, Mode::Edit, [](EntryDialog &d) {
            d.show();
            Controls(d).setField(u"changed"_s);
            // close() returns true when the dialog lets itself be closed.
            QVERIFY(d.close());
            QCOMPARE(d.result(), int(QDialog::Rejected));
        });
        QCOMPARE(f.allFields(), (QList<QStringList>{{u"a"_s}}));
    }

    // Enter works on the button that has the focus on opening, so the same key confirms a new
    // entry but only sets a field in an edit.
    void keys_data() {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("stillOpen");
        QTest::addColumn<QList<QStringList>>("after");
        QTest::newRow("enter at once on a new entry adds an empty one")
            << Mode::New << int(Qt::Key_Return) << false
            << QList<QStringList>{{u"a"_s, u"b"_s}, {QString(), QString()}};
        // The box already shows "a", so setting it changes no text. What can be seen is that the
        // dialog stays open and moves on to the next column.
        QTest::newRow("enter at once on an edit sets the first field")
            << Mode::Edit << int(Qt::Key_Return) << true << QList<QStringList>{{u"a"_s, u"b"_s}};
        // A plain QDialog rejects on Escape; this one has to stay open.
        QTest::newRow("escape is bound to nothing")
            << Mode::New << int(Qt::Key_Escape) << true << QList<QStringList>{{u"a"_s, u"b"_s}};
    }
    void keys() {
        QFETCH(Mode, mode);
        QFETCH(int, key);
        QFETCH(bool, stillOpen);
        QFETCH(QList<QStringList>, after);
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {{u"a"_s, u"b"_s}});
        throughCommand(f, mode, [&](EntryDialog &d) {
            d.show();
            // focusWidget() gives null while no window of the program is active, and the key needs
            // a widget to go to.
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QCOMPARE(d.isVisible(), stillOpen);
            if (mode == Mode::Edit && key == Qt::Key_Return)
                QCOMPARE(Controls(d).combo->currentIndex(), 1);
            d.close(); // a dialog still open is left by its close box
        });
        QCOMPARE(f.allFields(), after);
    }

    // Even for a new entry, where Enter on the focused confirm button would add it, Enter in the
    // text box sets the field and leaves the dialog open.
    void enterInTheTextBoxSetsTheField() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {});
        const auto dialog = dialogOn(f, Mode::New);
        EntryDialog &d = *dialog;
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        const Controls c(d);
        // The focus opens on the confirm button in this mode and has to be moved before typing.
        c.text->setFocus();
        QTest::keyClicks(c.text, u"typed"_s);
        QTest::keyClick(c.text, Qt::Key_Return);
        QVERIFY(d.isVisible());
        QCOMPARE(c.listTexts(), (QStringList{u"typed"_s, QString()}));
        QCOMPARE(c.combo->currentIndex(), 1);
    }

    // A click on a row of the field list chooses that column and its text, so what
    // is typed next goes into the field clicked, not the one the list box showed.
    void clickOnAFieldChoosesIt() {
        EditingFixture f;
        f.fill({u"Name"_s, u"City"_s, u"Phone"_s}, {{u"Ann"_s, u"Rome"_s, u"555"_s}});
        throughCommand(f, Mode::Edit, [](EntryDialog &d) {
            d.show();
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            const Controls c(d);
            QCOMPARE(c.combo->currentIndex(), 0);
            // The rectangle is in viewport coordinates, so the click is sent to the viewport and
            // not to the list widget around it.
            const QRect city = c.list->visualItemRect(c.list->topLevelItem(1));
            QTest::mouseClick(c.list->viewport(), Qt::LeftButton, {}, city.center());
            QCOMPARE(c.combo->currentIndex(), 1);
            QCOMPARE(c.text->text(), u"Rome"_s);
            QCOMPARE(QApplication::focusWidget(), c.text);
            QCOMPARE(c.text->selectedText(), u"Rome"_s); // typing replaces it
            QTest::keyClicks(c.text, u"Oslo"_s);
            // Enter stores "Oslo" in the field the click chose, and the button below then confirms
            // the whole entry.
            QTest::keyClick(c.text, Qt::Key_Return);
            c.confirm->click();
        });
        QCOMPARE(f.allFields(), (QList<QStringList>{{u"Ann"_s, u"Oslo"_s, u"555"_s}}));
    }

    // Sets the first and third fields by jumping over the second, which must keep its loaded text.
    // The second entry, one text short, must come through as it was.
    void editLoadsTheEntry() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s, u"C"_s}, {{u"a0"_s, u"b0"_s, u"c0"_s}, {u"a1"_s, u"b1"_s}});
        throughCommand(f, Mode::Edit, [](EntryDialog &d) {
            const Controls c(d);
            QCOMPARE(c.text->text(), u"a0"_s);
            QCOMPARE(c.combo->currentIndex(), 0);
            QCOMPARE(c.listTexts(), (QStringList{u"a0"_s, u"b0"_s, u"c0"_s}));
            c.setField(u"A0"_s);
            c.combo->setCurrentIndex(2);
            c.setField(u"C0"_s);
            c.confirm->click();
        });
        QCOMPARE(f.allFields(),
                 (QList<QStringList>{{u"A0"_s, u"b0"_s, u"C0"_s}, {u"a1"_s, u"b1"_s}}));
    }

    // An entry holding fewer texts than there are columns (a column added after it,
    // or a short file line) loads those fields empty; setting one extends the entry.
    void shortEntry_data() {
        // Column -1 means that no field is set before confirming.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("untouched stays as it was") << -1 << QString() << QStringList{u"a"_s};
        // An empty text in a field the entry does not have yet adds nothing, so the entry keeps
        // its single text.
        QTest::newRow("set empty stays as it was") << 2 << QString() << QStringList{u"a"_s};
        // Reaching the third field needs a second one, which is filled in empty.
        QTest::newRow("set the last") << 2 << u"c"_s << QStringList{u"a"_s, QString(), u"c"_s};
        // The entry grows only as far as the field that was set; no empty third text follows.
        QTest::newRow("set the middle") << 1 << u"b"_s << QStringList{u"a"_s, u"b"_s};
    }
    void shortEntry() {
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QStringList, after);
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s, u"C"_s}, {{u"a"_s}});
        // Taken as a byte array of its own before the edit, so it can be compared after the table
        // was written to.
        const QByteArray before = f.table().rawLine(0).toByteArray();
        throughCommand(f, Mode::Edit, [&](EntryDialog &d) {
            const Controls c(d);
            QCOMPARE(c.listTexts(), (QStringList{u"a"_s, QString(), QString()}));
            if (column >= 0) {
                c.combo->setCurrentIndex(column);
                c.setField(value);
                // Setting a field moves one column on: from 1 to 2, and from the last column, 2,
                // back to 0.
                QCOMPARE(c.combo->currentIndex(), column == 2 ? 0 : column + 1);
            }
            c.confirm->click();
        });
        QCOMPARE(f.table().fields(0), after);
        // One remaining text means nothing was added, and then the stored line has to match byte
        // for byte, not just field for field.
        if (after.size() == 1)
            QCOMPARE(f.table().rawLine(0).toByteArray(), before);
    }

    // Each tab, carriage return and line feed becomes one blank. So \r\n gives two blanks in the
    // middle and the final \n leaves one at the end.
    void lineBreaksAndTabsBecomeBlanks() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {});
        throughCommand(f, Mode::New, [](EntryDialog &d) {
            const Controls c(d);
            c.setField(u"one\ttwo"_s);
            c.setField(u"three\r\nfour\n"_s);
            // The list shows the blanks already, so the texts are changed when they are set and
            // not only when the entry is added.
            QCOMPARE(c.listTexts(), (QStringList{u"one two"_s, u"three  four "_s}));
            c.confirm->click();
        });
        QCOMPARE(f.allFields(), (QList<QStringList>{{u"one two"_s, u"three  four "_s}}));
    }

    // Leading and trailing blanks are kept. A field set to an empty text in a new entry still
    // counts as a field, so the entry has two.
    void textsAreTakenAsTheyStand() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {});
        throughCommand(f, Mode::New, [](EntryDialog &d) {
            const Controls c(d);
            c.setField(u"  padded  "_s);
            c.setField(QString());
            c.confirm->click();
        });
        QCOMPARE(f.allFields(), (QList<QStringList>{{u"  padded  "_s, QString()}}));
    }
};

// Provides main() and the application object the widgets need; the moc output follows because the
// test class lives in this source file.
QTEST_MAIN(TestEntryDialog)
#include "tst_entrydialog.moc"
