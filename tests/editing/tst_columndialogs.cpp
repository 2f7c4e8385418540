/*
 * Drives the dialogs that retitle and delete a column, and checks what they leave in the table.
 * Some tests build a dialog directly from the fixture's table and strings to look at captions and
 * controls; the others go through throughCommand, which runs an EditCommands method and hands the
 * dialog it opens to a callback that plays the user. Controls are found by object name, Combo1,
 * Text1 and Command1, so those names are part of what is tested. Test functions make their own
 * EditingFixture, so no table or language carries over from one to the next.
 */
#include "editingfixture.h"

#include "editing/deletecolumndialog.h"
#include "editing/editcolumndialog.h"
#include "editing/entrydialog.h"
#include "settings/fixedtexts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Equal titles stay as separate items in list order, so a position in this list can be compared
// with a column position.
QStringList items(const QComboBox *combo) {
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out.append(combo->itemText(i));
    return out;
}

void showActive(QDialog &dialog) {
    dialog.show();
    dialog.activateWindow();
    // Focus is given only in an active window, and activation arrives as an event from the window
    // system. Without the wait, QApplication::focusWidget() could still be null in the key tests.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
}

} // namespace

class TestColumnDialogs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In every language the editing dialogs are wide enough for their captions and
    // for their titles (the French edit-column title is the longest).
    void translatedDialogsFit_data() {
        QTest::addColumn<QString>("language");
        for (QStringView name : fixedtexts::languageNames)
            QTest::newRow(name.toUtf8().constData()) << name.toString();
    }
    void translatedDialogsFit() {
        QFETCH(QString, language);
        EditingFixture f;
        f.fields.languageName = language;
        // English is tested without a language file; for the other names the file has to be
        // installed before the dialogs below are built from strings().
        if (language != fixedtexts::englishLanguage)
            QVERIFY(f.installLanguageFile(language));
        // One entry is needed because the Edit mode dialog below opens entry 0.
        f.fill({u"Name"_s}, {{u"Ann"_s}});
        EditColumnDialog edit(f.table(), f.context.strings());
        DeleteColumnDialog remove(f.table(), f.context.strings());
        EntryDialog add(f.table(), f.context.strings(), EntryDialog::Mode::New);
        EntryDialog change(f.table(), f.context.strings(), EntryDialog::Mode::Edit, 0);
        // The list type is spelled out because the four pointers have different classes, from
        // which a plain braced list cannot deduce a common one.
        for (QDialog *dialog : std::initializer_list<QDialog *>{&edit, &remove, &add, &change}) {
            // Shown before measuring, as the layout settles the final sizes of the controls when
            // the dialog appears.
            dialog->show();
            const QStringList cut = cutCaptions(dialog);
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
            QVERIFY2(titleFits(dialog), qPrintable(dialog->windowTitle()));
            dialog->hide();
        }
    }

    void captionsAndControls() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {});
        {
            // These English dialogs live in an inner block, so they are gone before the language
            // changes and the same names are used again.
            EditColumnDialog edit(f.table(), f.context.strings());
            QCOMPARE(edit.objectName(), u"editcolumn"_s);
            QCOMPARE(edit.windowTitle(), u"Edit column title"_s);
            QCOMPARE(edit.findChild<QPushButton *>(u"Command1"_s)->text(), u"Edit"_s);
            QVERIFY(edit.findChild<QLineEdit *>(u"Text1"_s));
            DeleteColumnDialog remove(f.table(), f.context.strings());
            QCOMPARE(remove.objectName(), u"deletecolumn"_s);
            QCOMPARE(remove.windowTitle(), u"Delete column"_s);
            QCOMPARE(remove.findChild<QPushButton *>(u"Command1"_s)->text(), u"Delete"_s);
            // Deleting needs no typed text, so there must be no line edit of any name.
            QVERIFY(!remove.findChild<QLineEdit *>());
        }
        f.fields.languageName = u"Italiano"_s;
        // Window title and button have separate keys in the file. The four texts differ, so a
        // caption read from the wrong key fails.
        f.writeLanguageFile({{u"editcolumncaption_frm", u"Modifica"_s},
                             {u"editcolumnedit_frm", u"Modifica titolo"_s},
                             {u"deletecolumncaption_frm", u"Elimina"_s},
                             {u"deletecolumndelete_frm", u"Elimina colonna"_s}});
        EditColumnDialog edit(f.table(), f.context.strings());
        QCOMPARE(edit.windowTitle(), u"Modifica"_s);
        QCOMPARE(edit.findChild<QPushButton *>(u"Command1"_s)->text(), u"Modifica titolo"_s);
        DeleteColumnDialog remove(f.table(), f.context.strings());
        QCOMPARE(remove.windowTitle(), u"Elimina"_s);
        QCOMPARE(remove.findChild<QPushButton *>(u"Command1"_s)->text(), u"Elimina colonna"_s);
    }

    void withoutColumnsOnlyTheCloseBoxLeaves() {
        EditingFixture f;
        // No columns, but an entry that still holds a text: neither command may touch it.
        f.fill({}, {{u"kept"_s}});
        // Shared by both commands: with an empty list the button is disabled, and the dialog is
        // left by closing it. close() returns true only if the dialog accepted the close.
        const auto closeUnchosen = [](QDialog &d) {
            QCOMPARE(d.findChild<QComboBox *>(u"Combo1"_s)->count(), 0);
            QVERIFY(!d.findChild<QPushButton *>(u"Command1"_s)->isEnabled());
            d.show();
            QVERIFY(d.close());
        };
        f.throughCommand<EditColumnDialog>(&EditCommands::editColumnTitle, closeUnchosen);
        f.throughCommand<DeleteColumnDialog>(&EditCommands::deleteColumn, closeUnchosen);
        QCOMPARE(f.table().columnCount(), 0);
        QCOMPARE(f.allFields(), QList<QStringList>{{u"kept"_s}});
    }

    void editSetsTheChosenTitle_data() {
        // Position to choose in the list; -1 leaves the choice the dialog opened with.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("the first, chosen at opening")
            << -1 << u"New"_s << QStringList{u"New"_s, u"Same"_s, u"Same"_s};
        // The choice counts by position, not by text: index 2 is retitled while the equal title at
        // index 1 stays.
        QTest::newRow("the second of two equal titles")
            << 2 << u"New"_s << QStringList{u"First"_s, u"Same"_s, u"New"_s};
        QTest::newRow("an empty title")
            << 1 << QString() << QStringList{u"First"_s, QString(), u"Same"_s};
        // The tab and the line break turn into one blank each, and the outer blanks are not
        // trimmed: " a\tb\nc " becomes " a b c ".
        QTest::newRow("blanks kept, tab and line break as blanks")
            << 1 << u" a\tb\nc "_s << QStringList{u"First"_s, u" a b c "_s, u"Same"_s};
    }
    void editSetsTheChosenTitle() {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QStringList, titles);
        EditingFixture f;
        f.fill({u"First"_s, u"Same"_s, u"Same"_s}, {{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s}});
        // Taken before the command to prove that a new title leaves the fields alone, including
        // the second entry, which is shorter than the columns and must not be padded.
        const QList<QStringList> entries = f.allFields();
        f.throughCommand<EditColumnDialog>(&EditCommands::editColumnTitle, [&](QDialog &d) {
            auto *combo = d.findChild<QComboBox *>(u"Combo1"_s);
            auto *title = d.findChild<QLineEdit *>(u"Text1"_s);
            QCOMPARE(items(combo), (QStringList{u"First"_s, u"Same"_s, u"Same"_s}));
            // This dialog opens with the first column chosen, unlike the delete dialog, which
            // opens with none.
            QCOMPARE(combo->currentIndex(), 0);
            QCOMPARE(title->text(), QString());
            if (choice >= 0)
                combo->setCurrentIndex(choice);
            QCOMPARE(title->text(), QString()); // choosing does not fill in the old title
            title->setText(typed);
            d.findChild<QPushButton *>(u"Command1"_s)->click();
            // click() has already run the button's handler when it returns, so the result can be
            // read at once.
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        QCOMPARE(f.titles(), titles);
        QCOMPARE(f.allFields(), entries);
    }

    void editFocusAndEnter() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {});
        f.throughCommand<EditColumnDialog>(&EditCommands::editColumnTitle, [](QDialog &d) {
            showActive(d);
            QCOMPARE(QApplication::focusWidget()->objectName(), u"Combo1"_s);
            // The focus widget is asked for again at each key, since the key before may have moved
            // it. The order is list, button, text, then Return is pressed from the text field.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), u"Command1"_s);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), u"Text1"_s);
            // A plain QDialog closes on Escape, so staying visible shows that this dialog handles
            // the key differently.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape); // bound to nothing
            QVERIFY(d.isVisible());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // presses Edit
            QVERIFY(!d.isVisible());
        });
        // Nothing was typed, so Return gave the first column an empty title; this also proves that
        // the button acted rather than the dialog just closing.
        QCOMPARE(f.titles(), (QStringList{QString(), u"B"_s}));
    }

    void deleteWaitsForAChoice() {
        EditingFixture f;
        f.fill({u"A"_s, u"B"_s}, {{u"a"_s, u"b"_s}});
        f.throughCommand<DeleteColumnDialog>(&EditCommands::deleteColumn, [](QDialog &d) {
            showActive(d);
            auto *combo = d.findChild<QComboBox *>(u"Combo1"_s);
            auto *remove = d.findChild<QPushButton *>(u"Command1"_s);
            QCOMPARE(QApplication::focusWidget(), combo);
            // Nothing is chosen at opening, so a column cannot be deleted by pressing Return
            // straight away; the button becomes enabled with the first choice.
            QCOMPARE(combo->currentIndex(), -1);
            QVERIFY(!remove->isEnabled());
            QTest::keyClick(combo, Qt::Key_Return); // nothing chosen: nothing happens
            QVERIFY(d.isVisible());
            combo->setCurrentIndex(0);
            QVERIFY(remove->isEnabled());
            // Closed with a column chosen and the button enabled, the case where a mistaken delete
            // would show in the count below.
            QVERIFY(d.close()); // the close box leaves without a change
        });
        QCOMPARE(f.table().columnCount(), 2);
    }

    void deleteRemovesTheColumnWithItsTexts_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QList<QStringList>>("entries");
        // Fields move left with their columns: without column 0, a, b, c becomes b, c and x, y
        // becomes y. The entry with one empty text still reads as one empty text.
        QTest::newRow("the first") << 0 << QStringList{u"Same"_s, u"Same"_s}
                                   << QList<QStringList>{{u"b"_s, u"c"_s}, {QString()}, {u"y"_s}};
        // The entry x, y has no field at position 2, so it comes through unchanged.
        QTest::newRow("the second of two equal titles")
            << 2 << QStringList{u"First"_s, u"Same"_s}
            << QList<QStringList>{{u"a"_s, u"b"_s}, {QString()}, {u"x"_s, u"y"_s}};
        QTest::newRow("the middle") << 1 << QStringList{u"First"_s, u"Same"_s}
                                    << QList<QStringList>{{u"a"_s, u"c"_s}, {QString()}, {u"x"_s}};
    }
    void deleteRemovesTheColumnWithItsTexts() {
        QFETCH(int, choice);
        QFETCH(QStringList, titles);
        QFETCH(QList<QStringList>, entries);
        EditingFixture f;
        f.fill({u"First"_s, u"Same"_s, u"Same"_s},
               {{u"a"_s, u"b"_s, u"c"_s}, {QString()}, {u"x"_s, u"y"_s}});
        f.throughCommand<DeleteColumnDialog>(&EditCommands::deleteColumn, [&](QDialog &d) {
            auto *combo = d.findChild<QComboBox *>(u"Combo1"_s);
            QCOMPARE(items(combo), (QStringList{u"First"_s, u"Same"_s, u"Same"_s}));
            combo->setCurrentIndex(choice);
            d.findChild<QPushButton *>(u"Command1"_s)->click();
            QCOMPARE(d.result(), int(QDialog::Accepted));
        });
        // Titles and fields are compared separately: removing one without the other would leave
        // texts under the wrong titles.
        QCOMPARE(f.titles(), titles);
        QCOMPARE(f.allFields(), entries);
        // The next opening lists what is left.
        DeleteColumnDialog again(f.table(), f.context.strings());
        QCOMPARE(items(again.findChild<QComboBox *>(u"Combo1"_s)), titles);
    }

    void deletingTheOnlyColumnKeepsTheEntries() {
        EditingFixture f;
        f.fill({u"Only"_s}, {{u"a"_s}, {u"b"_s}});
        f.throughCommand<DeleteColumnDialog>(&EditCommands::deleteColumn, [](QDialog &d) {
            d.findChild<QComboBox *>(u"Combo1"_s)->setCurrentIndex(0);
            d.findChild<QPushButton *>(u"Command1"_s)->click();
        });
        QCOMPARE(f.table().columnCount(), 0);
        // Entries outlive the last column, and the model must report the same number of rows as
        // the table.
        QCOMPARE(f.table().entryCount(), 2);
        QCOMPARE(f.model.rowCount(), 2);
    }
};

// Widgets need a QApplication, which this main creates before the tests run.
QTEST_MAIN(TestColumnDialogs)
#include "tst_columndialogs.moc"
