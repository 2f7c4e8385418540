/*
 * Pushes commands onto a TableModel and checks that undoing one brings the table back byte for
 * byte and that redoing it reproduces the changed table. The comparisons rest on a snapshot of the
 * model taken before and after a push. One data-driven test runs a list of single steps on a small
 * five-entry table, others run steps in sequence, and the rest check deletions, insertions and
 * sorts on larger or filtered tables. Filling a table directly leaves no step in the history, and
 * the tests that count steps depend on that. The test functions build their own model, so they
 * share no state.
 */
#include "settings/stringkeys.h"
#include "table/commands/addcolumncommand.h"
#include "table/commands/addentrycommand.h"
#include "table/commands/columntypecommand.h"
#include "table/commands/deleteallentriescommand.h"
#include "table/commands/deletecolumncommand.h"
#include "table/commands/deleteentriescommand.h"
#include "table/commands/deleteentrycommand.h"
#include "table/commands/editentrycommand.h"
#include "table/commands/insertentriescommand.h"
#include "table/commands/renamecolumncommand.h"
#include "table/commands/sortcommand.h"
#include "table/tablefile.h"
#include "table/tablemodel.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;
using namespace velmora;

namespace {

using Step = std::function<TableCommand *(TableModel &)>;

// What a save would write, plus what a save does not carry but the table does: the
// columns' sort types.
QByteArray state(const TableModel &model) {
    QByteArray out = tablefile::toBytes(model.table());
    // Without these type numbers the "column type" step would give equal snapshots before and
    // after, and the check that a step changes something would fail.
    for (int c = 0; c < model.table().columnCount(); ++c)
        out += '|' + QByteArray::number(int(model.table().columnType(c)));
    return out;
}

// Three columns; entries of every shape: full, short (fewer texts than columns),
// long (a text beyond the last column, kept but not saved), empty, accented.
void fill(TableModel &model) {
    // The steps and expected texts elsewhere are written against these positions: Bob 0, ann 1,
    // Cid 2, the empty entry 3, Émile 4. Adding, removing or moving an entry here means going
    // through them again.
    model.addColumn(u"Name"_s);
    model.addColumn(u"Phone"_s);
    model.addColumn(u"City"_s);
    model.addEntry({u"Bob"_s, u"555"_s, u"Zürich"_s});
    model.addEntry({u"ann"_s});
    model.addEntry({u"Cid"_s, u"123"_s, u"Oslo"_s, u"hidden"_s});
    model.addEntry({QString()});
    model.addEntry({u"Émile"_s, QString(), u"Paris"_s});
}

// Every kind of step, each as the user makes it.
const QList<std::pair<const char *, Step>> &steps() {
    // Built once, so an index into the list means the same step when the rows are made and when
    // they run. The entries are functions because a command is built for one particular model,
    // which doesn't exist until the test runs.
    static const QList<std::pair<const char *, Step>> all = {
        {"add column", [](TableModel &m) { return new AddColumnCommand(m, u"Mail"_s); }},
        {"rename column",
         [](TableModel &m) { return new RenameColumnCommand(m, 1, u"Tel\tefon"_s); }},
        {"rename to a text outside Windows-1252",
         [](TableModel &m) { return new RenameColumnCommand(m, 0, u"Имя"_s); }},
        {"delete first column", [](TableModel &m) { return new DeleteColumnCommand(m, 0); }},
        {"delete middle column", [](TableModel &m) { return new DeleteColumnCommand(m, 1); }},
        {"delete last column", [](TableModel &m) { return new DeleteColumnCommand(m, 2); }},
        {"add entry",
         [](TableModel &m) {
             return new AddEntryCommand(m, {u"Dan"_s, u"9"_s});
         }},
        {"edit entry",
         [](TableModel &m) {
             return new EditEntryCommand(m, 0, {u"Bob"_s, u"556"_s});
         }},
        {"edit short entry past its texts",
         [](TableModel &m) {
             // Entry 1 holds just "ann", so this writes a third text and leaves an empty one
             // between.
             return new EditEntryCommand(m, 1, {u"ann"_s, {}, u"Rome"_s});
         }},
        {"edit entry to a text outside Windows-1252",
         [](TableModel &m) { return new EditEntryCommand(m, 3, {u"Ωmega"_s}); }},
        {"delete first entry", [](TableModel &m) { return new DeleteEntryCommand(m, 0); }},
        {"delete last entry", [](TableModel &m) { return new DeleteEntryCommand(m, 4); }},
        {"delete all entries", [](TableModel &m) { return new DeleteAllEntriesCommand(m); }},
        {"sort",
         [](TableModel &m) {
             // The list names, for each new place, the old entry that goes there: Émile, Cid, Bob,
             // the empty entry, ann. Entry 3 keeps its place.
             return new SortCommand(m, {4, 2, 0, 3, 1});
         }},
        {"column type",
         [](TableModel &m) { return new ColumnTypeCommand(m, 1, ColumnType::Number); }},
        {"delete entries: first, and two neighbours",
         [](TableModel &m) {
             // Positions are those before the step, not shifted as entries go: 0 is one run, 2 and
             // 3 are another.
             return new DeleteEntriesCommand(m, {0, 2, 3});
         }},
        {"delete every entry one by one",
         [](TableModel &m) {
             return new DeleteEntriesCommand(m, {0, 1, 2, 3, 4});
         }},
        {"insert an entry in the middle",
         [](TableModel &m) {
             return new InsertEntriesCommand(m, key::insertentry_step, 2, {{QString()}});
         }},
        {"insert entries at the end, one wider than the table",
         [](TableModel &m) {
             // Position 5 equals the entry count after fill(), so the new entries go behind the
             // last one. The second has five texts against three columns.
             return new InsertEntriesCommand(m, key::insertentry_step, 5,
                                             {{u"x"_s}, {u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s}},
                                             {u"4"_s, u"5"_s});
         }},
        {"insert entries at the top with a text outside Windows-1252",
         [](TableModel &m) {
             return new InsertEntriesCommand(m, key::insertentry_step, 0,
                                             {{u"Ωmega"_s, u"1"_s}, {u"b"_s}});
         }},
    };
    return all;
}

} // namespace

class TestUndo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs a function with the one of the same name ending in _data, and runs it once for
    // each row added there. The names must stay matched.
    void eachStepGoesBackAndForth_data();
    void eachStepGoesBackAndForth();
    void allStepsInARowGoBackAndForth();
    void stepsAfterAnUndoneStepStartAfresh();
    void editInPlaceIsOneStep();
    void historyKeepsAHundredSteps();
    void deleteManyEntries_data();
    void deleteManyEntries();
    void insertedEntriesShowThroughAFilter();
    void sortKeepsTheFilteredEntries_data();
    void sortKeepsTheFilteredEntries();
};

namespace {

// The texts of the entries in `positions`, or of those the model shows.
QStringList textsOf(const TableModel &model, const QList<qsizetype> &positions) {
    // Reads the table itself by entry position, so a filter makes no difference here.
    QStringList out;
    for (qsizetype p : positions)
        out.append(model.table().text(p, 0));
    return out;
}
// Goes through the model's rows, so under a filter it gives just the shown entries, in view order.
QStringList shownTexts(const TableModel &model) {
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out.append(model.data(model.index(row, 0)).toString());
    return out;
}

// The end is left out: stepsOf(0, 60, 3) gives 0, 3, up to 57. `by` must be positive, or the loop
// doesn't end when `from` is below `to`.
QList<qsizetype> stepsOf(qsizetype from, qsizetype to, qsizetype by) {
    QList<qsizetype> out;
    for (qsizetype i = from; i < to; i += by)
        out.append(i);
    return out;
}

} // namespace

// A few runs of neighbours leave as row removals, so views keep their place; many as
// one reset. Either way a filter stays on with the right entries, and undo puts every
// entry back where it was, shown.
void TestUndo::deleteManyEntries_data() {
    QTest::addColumn<QList<qsizetype>>("filter"); // empty: no filter
    // Positions in the table, not rows of the filtered view.
    QTest::addColumn<QList<qsizetype>>("rows");
    QTest::addColumn<int>("removals");
    QTest::addColumn<int>("resets");
    QTest::newRow("one run") << QList<qsizetype>{} << QList<qsizetype>{5, 6, 7} << 1 << 0;
    // The runs are 0, then 10 with 11, then 59, hence three removals.
    QTest::newRow("three runs, first and last entry")
        << QList<qsizetype>{} << QList<qsizetype>{0, 10, 11, 59} << 3 << 0;
    // The even positions 0 to 30 are sixteen runs, the largest number here still expected as
    // separate removals. The next row adds position 32 and expects a single reset instead.
    QTest::newRow("sixteen runs") << QList<qsizetype>{} << stepsOf(0, 32, 2) << 16 << 0;
    QTest::newRow("seventeen runs: one reset") << QList<qsizetype>{} << stepsOf(0, 34, 2) << 0 << 1;
    // 3, 6 and 9 are neighbours in the view but not in the table, and runs are counted in the
    // table: four removals, not two.
    QTest::newRow("filtered: shown entries apart in the table")
        << stepsOf(0, 60, 3) << QList<qsizetype>{3, 6, 9, 57} << 4 << 0;
    // The 25 odd positions 1 to 49 go, so 51, 53, 55, 57 and 59 stay shown.
    QTest::newRow("filtered: many") << stepsOf(1, 60, 2) << stepsOf(1, 50, 2) << 0 << 1;
}

void TestUndo::deleteManyEntries() {
    QFETCH(QList<qsizetype>, filter);
    QFETCH(QList<qsizetype>, rows);
    QFETCH(int, removals);
    QFETCH(int, resets);
    TableModel model;
    model.addColumn(u"Name"_s);
    for (int i = 0; i < 60; ++i)
        model.addEntry({u"e"_s + QString::number(i)});
    // An empty list stands for no filter in the data rows, so it must not reach setFilter();
    // isFiltered() is checked against the same rule below.
    if (!filter.isEmpty())
        model.setFilter(std::vector<qsizetype>(filter.begin(), filter.end()));
    const QByteArray before = state(model);
    const QStringList shownBefore = shownTexts(model);
    // The expected lists are worked out before the push, while `rows` still points at the entries
    // to go. Removing by text works because e0 to e59 are all different; with repeated texts
    // removeOne() would take the first match.
    QStringList remaining = textsOf(model, stepsOf(0, 60, 1));
    QStringList shownAfter = shownBefore;
    for (const QString &gone : textsOf(model, rows)) {
        remaining.removeOne(gone);
        shownAfter.removeOne(gone);
    }

    // The spies start after the table is filled and filtered, so signals from the set-up aren't
    // counted. Their sizes are compared before the first undo for the same reason.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.push(new DeleteEntriesCommand(model, std::vector<qsizetype>(rows.begin(), rows.end())));
    QCOMPARE(removed.size(), removals);
    QCOMPARE(reset.size(), resets);
    // However many runs are removed, the user gets one step to undo.
    QCOMPARE(model.history().count(), 1);
    QCOMPARE(model.isFiltered(), !filter.isEmpty());
    QCOMPARE(textsOf(model, stepsOf(0, model.table().entryCount(), 1)), remaining);
    QCOMPARE(shownTexts(model), shownAfter);
    const QByteArray after = state(model);

    // The second round undoes what a redo left behind, not what the first push did, so a redo that
    // restores the table but not the command's own data for undoing shows up.
    for (int round = 0; round < 2; ++round) {
        model.history().undo();
        QCOMPARE(state(model), before);
        QCOMPARE(shownTexts(model), shownBefore);
        // entryAt() and rowOf() must be each other's inverse again once the entries are back.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.rowOf(model.entryAt(row)), row);
        model.history().redo();
        QCOMPARE(state(model), after);
        QCOMPARE(shownTexts(model), shownAfter);
    }
}

// New entries show while a filter is on, in their place among the shown ones, and
// leave with an undo; the filter stays.
void TestUndo::insertedEntriesShowThroughAFilter() {
    TableModel model;
    fill(model);
    // Shows Bob, Cid and Émile; ann and the empty entry are hidden.
    model.setFilter({0, 2, 4});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    // Inserting at 3 puts n1 and n2 at 3 and 4, and moves the hidden empty entry to 5 and Émile to
    // 6. The two new rows are neighbours in the view, so one rowsInserted signal is expected.
    model.push(new InsertEntriesCommand(model, key::insertentry_step, 3, {{u"n1"_s}, {u"n2"_s}}));
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(shownTexts(model), (QStringList{u"Bob"_s, u"Cid"_s, u"n1"_s, u"n2"_s, u"Émile"_s}));
    QCOMPARE(model.table().text(3, 0), u"n1"_s);
    model.history().undo();
    QVERIFY(model.isFiltered());
    QCOMPARE(shownTexts(model), (QStringList{u"Bob"_s, u"Cid"_s, u"Émile"_s}));
    model.history().redo();
    QCOMPARE(shownTexts(model), (QStringList{u"Bob"_s, u"Cid"_s, u"n1"_s, u"n2"_s, u"Émile"_s}));
}

// A sort keeps a filter's entries, shown in their new order, and a row's index follows
// its entry; undo gives back the order before. Entries on either side of 64 and 128:
// the new places are gathered 64 to a word.
void TestUndo::sortKeepsTheFilteredEntries_data() {
    QTest::addColumn<QList<qsizetype>>("filter");
    QTest::newRow("every third") << stepsOf(0, 150, 3);
    QTest::newRow("around the words' ends") << QList<qsizetype>{0, 63, 64, 127, 128, 149};
    // Entry 149 lands at place 107, because 107 * 7 = 749 = 4 * 150 + 149. The single shown row
    // has to follow it there.
    QTest::newRow("the last entry") << QList<qsizetype>{149};
    // The new places are then 0 to 149 without a gap, which crosses both word boundaries.
    QTest::newRow("every entry") << stepsOf(0, 150, 1);
}

void TestUndo::sortKeepsTheFilteredEntries() {
    QFETCH(QList<qsizetype>, filter);
    constexpr qsizetype count = 150;
    TableModel model;
    model.addColumn(u"Name"_s);
    for (qsizetype i = 0; i < count; ++i)
        model.addEntry({u"e"_s + QString::number(i)});
    model.setFilter(std::vector<qsizetype>(filter.begin(), filter.end()));
    // A persistent index has to be moved along by the model during the sort. Its text is stored
    // now, since afterwards there is nothing else to compare it with.
    const QPersistentModelIndex followed = model.index(int(filter.size() / 2), 0);
    const QString followedText = followed.data().toString();
    const QByteArray before = state(model);
    // Entry i becomes old entry 7i mod 150: every entry moves, none in the same order.
    EntryOrder order(static_cast<size_t>(count));
    std::vector<qsizetype> newPlace(static_cast<size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        // 7 and 150 have no common factor, so the products hit each old entry exactly once and
        // `order` is a true permutation. A changed count or factor must keep that. For example,
        // place 22 gets entry 154 mod 150 = 4, and newPlace[4] becomes 22.
        order[size_t(i)] = i * 7 % count;
        newPlace[size_t(order[size_t(i)])] = i;
    }
    model.push(new SortCommand(model, order));
    QList<qsizetype> expected;
    for (qsizetype entry : filter)
        expected.append(newPlace[size_t(entry)]);
    // Shown rows run in table order, so the new places of the filtered entries have to be sorted
    // before they can be matched row by row.
    std::sort(expected.begin(), expected.end());
    QCOMPARE(model.rowCount(), int(expected.size()));
    for (int row = 0; row < model.rowCount(); ++row) {
        QCOMPARE(model.entryAt(row), expected[row]);
        QCOMPARE(model.index(row, 0).data().toString(),
                 u"e"_s + QString::number(order[size_t(expected[row])]));
    }
    QCOMPARE(followed.data().toString(), followedText);
    model.history().undo();
    QCOMPARE(state(model), before);
}

void TestUndo::eachStepGoesBackAndForth_data() {
    // A row carries just the index into steps(); the step's name becomes the row's tag in the test
    // output.
    QTest::addColumn<int>("step");
    for (int i = 0; i < steps().size(); ++i)
        QTest::newRow(steps()[i].first) << i;
}

void TestUndo::eachStepGoesBackAndForth() {
    QFETCH(int, step);
    TableModel model;
    fill(model);
    const QByteArray before = state(model);
    model.push(steps()[step].second(model));
    const QByteArray after = state(model);
    // A step that changed nothing would pass the undo and redo comparisons below without proving
    // anything.
    QVERIFY(after != before);
    QCOMPARE(model.history().undoText(), model.history().command(0)->text());

    for (int round = 0; round < 2; ++round) {
        model.history().undo();
        QCOMPARE(state(model), before);
        // No filter is set, so the view must have as many rows as the table has entries; this
        // catches a model whose signals and table drift apart.
        QCOMPARE(model.rowCount(), int(model.table().entryCount()));
        QCOMPARE(model.columnCount(), model.table().columnCount());
        model.history().redo();
        QCOMPARE(state(model), after);
    }
}

void TestUndo::allStepsInARowGoBackAndForth() {
    // Later steps point into bytes earlier ones moved aside (a deleted column's
    // rewritten entries, the entries of a delete-all): undoing and redoing the whole
    // run must find every one of them where it was.
    TableModel model;
    fill(model);
    // states[0] is the filled table and states[i] the table after the i-th push, which lets the
    // loops below compare by index.
    QList<QByteArray> states{state(model)};
    const auto push = [&](TableCommand *step) {
        model.push(step);
        states.append(state(model));
    };
    push(new DeleteColumnCommand(model, 1));
    push(new EditEntryCommand(model, 0, {u"Bo"_s, u"Bern"_s}));
    push(new AddEntryCommand(model, {u"Eve"_s, u"Лондон"_s}));
    // Six positions, because the step before raised the entry count from five to six.
    push(new SortCommand(model, {5, 4, 3, 2, 1, 0}));
    push(new DeleteAllEntriesCommand(model));
    push(new AddEntryCommand(model, {u"Fay"_s}));
    push(new AddColumnCommand(model, u"Note"_s));
    // Fay is entry 0 since the table was emptied first, and three texts fit again: one column was
    // deleted and one added.
    push(new EditEntryCommand(model, 0, {u"Fay"_s, u"x"_s, u"y"_s}));
    push(new DeleteEntryCommand(model, 0));
    push(new RenameColumnCommand(model, 0, u"Who"_s));

    for (int round = 0; round < 2; ++round) {
        // Undoing step i must land on states[i - 1], so the loop stops at 1 and ends on the filled
        // table.
        for (qsizetype i = states.size() - 1; i > 0; --i) {
            model.history().undo();
            QCOMPARE(state(model), states[i - 1]);
        }
        for (qsizetype i = 1; i < states.size(); ++i) {
            model.history().redo();
            QCOMPARE(state(model), states[i]);
        }
    }
}

void TestUndo::stepsAfterAnUndoneStepStartAfresh() {
    // Undo a delete-all, make a new step: the redo is gone, and the new step's bytes
    // live in the arenas the entries came back with.
    TableModel model;
    fill(model);
    const QByteArray full = state(model);
    model.push(new DeleteAllEntriesCommand(model));
    model.push(new AddEntryCommand(model, {u"new"_s}));
    model.history().undo();
    model.history().undo();
    QCOMPARE(state(model), full);
    // Two undone steps are waiting to be redone at this point; the push has to drop both.
    model.push(new EditEntryCommand(model, 2, {u"Cyd"_s}));
    QVERIFY(!model.history().canRedo());
    const QByteArray edited = state(model);
    model.history().undo();
    QCOMPARE(state(model), full);
    model.history().redo();
    QCOMPARE(state(model), edited);
}

void TestUndo::editInPlaceIsOneStep() {
    TableModel model;
    fill(model);
    const QByteArray before = state(model);
    // Row 1 is ann, who has a single text. Writing column 2 has to fill the missing column 1 with
    // an empty text, as the fields check shows.
    QVERIFY(model.setData(model.index(1, 2), u"Rome"_s));
    QCOMPARE(model.history().count(), 1);
    QCOMPARE(model.table().fields(1), (QStringList{u"ann"_s, QString(), u"Rome"_s}));
    // Typing the text a cell already shows, or nothing into a missing one, is no step.
    QVERIFY(model.setData(model.index(1, 2), u"Rome"_s));
    // setData() is expected to report success here even though no step is made.
    QVERIFY(model.setData(model.index(3, 1), QString()));
    QCOMPARE(model.history().count(), 1);
    model.history().undo();
    QCOMPARE(state(model), before);
}

void TestUndo::historyKeepsAHundredSteps() {
    TableModel model;
    fill(model);
    QList<QByteArray> states{state(model)};
    // Five pushes more than the history holds. The texts differ from one push to the next, so the
    // snapshots can be told apart.
    for (int i = 0; i < TableModel::historySteps + 5; ++i) {
        model.push(new EditEntryCommand(model, 0, {QString::number(i)}));
        states.append(state(model));
    }
    int undone = 0;
    while (model.history().canUndo()) {
        model.history().undo();
        ++undone;
    }
    QCOMPARE(undone, TableModel::historySteps);
    // The oldest five steps were dropped, so undoing stops at states[5], the table after the fifth
    // edit, and not at the filled table.
    QCOMPARE(state(model), states[states.size() - 1 - TableModel::historySteps]);
}

// Runs under a QCoreApplication, without a GUI, so tests added here can use models but not
// widgets. The moc file is included because the Q_OBJECT class is declared in a .cpp.
QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
