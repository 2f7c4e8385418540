// A reset that brings many new rows shows them to views a slice at a time; every
// change, and every wish to see an entry still waiting, shows them all first.

#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <numeric>

using namespace Qt::StringLiterals;
using namespace velmora;

namespace {

constexpr qsizetype slice = 3;

enum Change { addOne, editWaiting, removeWaiting, sortAll, removeMany };

QString textOf(qsizetype entry) {
    return u"e"_s + QString::number(entry);
}

// The table becomes `count` entries "e0", "e1"... in one reset, as a file read does.
void readEntries(TableModel &model, qsizetype count) {
    model.resetWith([count](Table &table) {
        table.clear();
        table.addColumn(u"Name"_s);
        for (qsizetype i = 0; i < count; ++i)
            table.addEntry(textOf(i));
    });
}

// A model with `count` entries whose rows still come in slices of three.
struct Revealing {
    explicit Revealing(qsizetype count) {
        model.setRevealSlice(slice);
        readEntries(model, count);
    }
    TableModel model;
    // Checks every signal against the rows the model reports.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
};

} // namespace

class TestRowSlices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resetShowsManyNewRowsInSlices_data();
    void resetShowsManyNewRowsInSlices();
    void changeShowsWaitingRowsFirst_data();
    void changeShowsWaitingRowsFirst();
    void resetDuringSlicesEndsThem();
    void clearingFilterShowsRowsInSlices();
    void viewReachesWaitingEntries();
};

void TestRowSlices::resetShowsManyNewRowsInSlices_data() {
    QTest::addColumn<qsizetype>("before");
    QTest::addColumn<qsizetype>("after");
    QTest::addColumn<qsizetype>("firstShown");
    QTest::newRow("empty to many") << qsizetype(0) << qsizetype(10) << slice;
    QTest::newRow("no more new rows than a slice") << qsizetype(0) << slice << slice;
    QTest::newRow("one more than a slice") << qsizetype(0) << slice + 1 << slice;
    // The rows the views had stay shown; only the new ones wait.
    QTest::newRow("many to more") << qsizetype(5) << qsizetype(12) << qsizetype(5);
    QTest::newRow("fewer") << qsizetype(10) << qsizetype(2) << qsizetype(2);
    QTest::newRow("to none") << qsizetype(10) << qsizetype(0) << qsizetype(0);
}

void TestRowSlices::resetShowsManyNewRowsInSlices() {
    QFETCH(qsizetype, before);
    QFETCH(qsizetype, after);
    QFETCH(qsizetype, firstShown);
    TableModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    readEntries(model, before); // the default slice: all at once
    QCOMPARE(model.rowCount(), int(before));
    model.setRevealSlice(slice);
    QSignalSpy counts(&model, &TableModel::countsChanged);

    readEntries(model, after);
    QCOMPARE(model.rowCount(), int(firstShown));
    QCOMPARE(model.isRevealing(), firstShown < after);
    QCOMPARE(model.shownCount(), after);
    QTRY_COMPARE(model.rowCount(), int(after));
    QVERIFY(!model.isRevealing());
    // The slices are no new entries: the counts changed once, with the read.
    QCOMPARE(counts.count(), 1);
    if (after > 0)
        QCOMPARE(model.index(int(after) - 1, 0).data().toString(), textOf(after - 1));
}

void TestRowSlices::changeShowsWaitingRowsFirst_data() {
    QTest::addColumn<int>("change");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("add an entry") << int(addOne) << 11;
    QTest::newRow("edit a waiting entry") << int(editWaiting) << 10;
    QTest::newRow("remove a waiting entry") << int(removeWaiting) << 9;
    QTest::newRow("sort") << int(sortAll) << 10;
    QTest::newRow("remove entries shown and waiting") << int(removeMany) << 7;
}

void TestRowSlices::changeShowsWaitingRowsFirst() {
    QFETCH(int, change);
    QFETCH(int, rowsAfter);
    Revealing r(10);
    TableModel &model = r.model;
    QCOMPARE(model.rowCount(), int(slice));
    const QPersistentModelIndex second = model.index(1, 0);
    QSignalSpy edited(&model, &QAbstractItemModel::dataChanged);

    switch (change) {
    case addOne:
        model.addEntry({u"new"_s});
        QCOMPARE(model.index(10, 0).data().toString(), u"new"_s);
        break;
    case editWaiting:
        model.setText(9, 0, u"edited"_s);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).value<QModelIndex>().row(), 9);
        break;
    case removeWaiting:
        model.removeEntry(8);
        QCOMPARE(model.index(8, 0).data().toString(), textOf(9));
        break;
    case sortAll: {
        EntryOrder reversed(10);
        std::iota(reversed.rbegin(), reversed.rend(), qsizetype(0));
        model.reorder(reversed);
        // The selection's entry moved to a row that was still waiting.
        QVERIFY(second.isValid());
        QCOMPARE(second.row(), 8);
        QCOMPARE(second.data().toString(), textOf(1));
        break;
    }
    case removeMany:
        model.removeEntries({0, 2, 9});
        QCOMPARE(model.index(6, 0).data().toString(), textOf(8));
        break;
    }
    QVERIFY(!model.isRevealing());
    QCOMPARE(model.rowCount(), rowsAfter);
    // No slice comes later on top of the rows the change showed.
    QTest::qWait(20);
    QCOMPARE(model.rowCount(), rowsAfter);
}

void TestRowSlices::resetDuringSlicesEndsThem() {
    Revealing r(10);
    readEntries(r.model, 2);
    QCOMPARE(r.model.rowCount(), 2);
    QVERIFY(!r.model.isRevealing());
    QTest::qWait(20);
    QCOMPARE(r.model.rowCount(), 2);

    // A second big read starts its own slices from where the views are.
    readEntries(r.model, 9);
    QCOMPARE(r.model.rowCount(), int(slice));
    QTRY_COMPARE(r.model.rowCount(), 9);
}

void TestRowSlices::clearingFilterShowsRowsInSlices() {
    Revealing r(10);
    TableModel &model = r.model;
    QTRY_VERIFY(!model.isRevealing());
    model.setFilter({4});
    QCOMPARE(model.rowCount(), 1);
    model.clearFilter();
    QCOMPARE(model.rowCount(), int(slice));
    QCOMPARE(model.shownCount(), qsizetype(10));
    QTRY_COMPARE(model.rowCount(), 10);

    // A filter that shows many does the same; its rows are its entries.
    model.setFilter({});
    model.setFilter({1, 2, 3, 4, 5, 6, 7, 8});
    QCOMPARE(model.rowCount(), int(slice));
    QCOMPARE(model.shownCount(), qsizetype(8));
    QTRY_COMPARE(model.rowCount(), 8);
    QCOMPARE(model.index(7, 0).data().toString(), textOf(8));
}

void TestRowSlices::viewReachesWaitingEntries() {
    Revealing r(10);
    TableView view;
    view.setTableModel(&r.model);
    QCOMPARE(r.model.rowCount(), int(slice));

    // Selecting a shown entry leaves the slices to come.
    view.selectEntry(1);
    QVERIFY(r.model.isRevealing());
    QCOMPARE(view.currentEntry(), qsizetype(1));

    view.showCell(9, 0);
    QVERIFY(!r.model.isRevealing());
    QCOMPARE(view.currentEntry(), qsizetype(9));

    // Select all takes the entries still waiting too.
    readEntries(r.model, 20);
    QVERIFY(r.model.isRevealing());
    view.selectAll();
    QCOMPARE(view.selectedEntries().size(), size_t(20));
}

QTEST_MAIN(TestRowSlices)
#include "tst_rowslices.moc"
