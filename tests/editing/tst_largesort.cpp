// A click on a column title of a large table: the sort runs off the user-interface
// thread, the window keeps handling events, and the table changes once, at the end.
#include "editingfixture.h"

#include "editing/editcommands.h"
#include "sorting/sorting.h"

#include <QItemSelectionModel>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// Fills the fixture's table with `entries` entries of a name and their first position.
void fillNumbered(EditingFixture &f, qsizetype entries) {
    f.model.addColumn(u"Name"_s);
    f.model.addColumn(u"Place"_s);
    static const QStringList names = {u"Zo\u00eb"_s, u"zoe"_s,    u"\u00c9lodie"_s, u"elodie"_s,
                                      u"O'Brien"_s,  u"obrien"_s, u"Stra\u00dfe"_s, u"strasse"_s};
    f.model.resetWith([&](Table &table) {
        QByteArray arena;
        std::vector<std::pair<qsizetype, qsizetype>> lines;
        quint32 state = 7;
        for (qsizetype i = 0; i < entries; ++i) {
            state = state * 1103515245u + 12345u;
            const qsizetype start = arena.size();
            arena += names[(state >> 16) % names.size()].toUtf8();
            arena += ' ' + QByteArray::number((state >> 8) % 5000) + '\t' + QByteArray::number(i);
            lines.emplace_back(start, arena.size() - start);
        }
        table.adoptArena(std::move(arena));
        for (const auto &[offset, length] : lines)
            table.appendRawLine(offset, length);
    });
}

// The entries' first positions, as they now stand.
EntryOrder places(const Table &table) {
    EntryOrder out;
    for (qsizetype row = 0; row < table.entryCount(); ++row)
        out.push_back(table.rawField(row, 1).toLongLong());
    return out;
}

} // namespace

class TestLargeSort : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void largeTableSortsWhileTheWindowRuns() {
        EditingFixture f;
        fillNumbered(f, 250000);
        const EntryOrder ascending = sortPermutation(f.table(), 0, false);
        QSignalSpy layouts(&f.model, &QAbstractItemModel::layoutChanged);
        QSignalSpy resets(&f.model, &QAbstractItemModel::modelReset);
        EditCommands commands(f.context);

        // Posted before the click: it runs inside the click only if the click keeps
        // the event loop going.
        bool ranDuringClick = false;
        bool clickDone = false;
        QTimer::singleShot(0, &f.view, [&] { ranDuringClick = !clickDone; });
        commands.columnClicked(0);
        clickDone = true;

        QVERIFY(ranDuringClick);
        QCOMPARE(places(f.table()), ascending);
        QCOMPARE(layouts.size(), 1);
        QCOMPARE(resets.size(), 0);
        QCOMPARE(f.view.sortOrder(), Qt::AscendingOrder);
        QVERIFY(f.view.updatesEnabled());
        QVERIFY(f.view.findChildren<QProgressDialog *>().isEmpty());

        // The next click sorts the other way round; equal names keep their order.
        const EntryOrder descending = sortPermutation(f.table(), 0, true);
        commands.columnClicked(0);
        QCOMPARE(f.view.sortOrder(), Qt::DescendingOrder);
        EntryOrder expected;
        for (qsizetype at : descending)
            expected.push_back(ascending[size_t(at)]);
        QCOMPARE(places(f.table()), expected);
        QCOMPARE(layouts.size(), 2);
    }

    // Cancel in the progress dialog drops the sort: the table keeps its order and the
    // next click acts as the cancelled one would have.
    void cancelledSortLeavesTheTable() {
        EditingFixture f;
        fillNumbered(f, 250000);
        const EntryOrder before = places(f.table());
        const EntryOrder order = sortPermutation(f.table(), 0, false);
        EditCommands commands(f.context);
        QString label;
        QTimer::singleShot(0, &f.view, [&] {
            auto *progress = f.view.findChild<QProgressDialog *>();
            QVERIFY(progress);
            label = progress->labelText();
            auto *cancel = progress->findChild<QPushButton *>();
            QVERIFY(cancel);
            cancel->click();
        });
        commands.columnClicked(0);
        QCOMPARE(places(f.table()), before);
        QVERIFY(label.startsWith(u"Sorting..."_s));
        QCOMPARE(f.view.sortOrder(), Qt::DescendingOrder);
        QVERIFY(!f.view.sorted());

        commands.columnClicked(0); // sorts ascending, as the first click does
        EntryOrder ascending;
        for (qsizetype at : order)
            ascending.push_back(before[size_t(at)]);
        QCOMPARE(places(f.table()), ascending);
        QCOMPARE(f.view.sortOrder(), Qt::AscendingOrder);
        QVERIFY(f.view.sorted());
    }

    // The current cell and the selection stay on their entries: one entry, a few, a
    // range whose cells the view holds one by one during the change, and on a small
    // table sorted within the click.
    void selectionFollowsItsEntries_data() {
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::newRow("one entry") << 250000 << 7 << 7;
        QTest::newRow("a few entries") << 250000 << 100 << 130;
        QTest::newRow("a range of entries") << 250000 << 1000 << 1400;
        QTest::newRow("small table") << 1000 << 10 << 300;
    }
    void selectionFollowsItsEntries() {
        QFETCH(int, entries);
        QFETCH(int, first);
        QFETCH(int, last);
        EditingFixture f;
        fillNumbered(f, entries);
        QItemSelectionModel &selection = *f.view.selectionModel();
        const int currentRow = entries / 2 + 1;
        selection.setCurrentIndex(f.model.index(currentRow, 1), QItemSelectionModel::NoUpdate);
        selection.select(QItemSelection(f.model.index(first, 0), f.model.index(last, 1)),
                         QItemSelectionModel::Select);
        const auto selected = [&] {
            std::vector<qsizetype> out;
            for (const QModelIndex &index : selection.selectedIndexes())
                out.push_back(f.table().rawField(index.row(), 1).toLongLong() * 2 + index.column());
            std::sort(out.begin(), out.end());
            return out;
        };
        const std::vector<qsizetype> before = selected();
        QCOMPARE(before.size(), size_t(last - first + 1) * 2);
        const EntryOrder order = sortPermutation(f.table(), 0, false);

        EditCommands(f.context).columnClicked(0);
        QVERIFY(order[size_t(currentRow)] != currentRow);
        QCOMPARE(selected(), before);
        QCOMPARE(selection.currentIndex().column(), 1);
        QCOMPARE(f.table().rawField(selection.currentIndex().row(), 1).toLongLong(), currentRow);
    }

    void smallTableSortsWithinTheClick() {
        EditingFixture f;
        fillNumbered(f, 1000);
        const EntryOrder ascending = sortPermutation(f.table(), 0, false);
        bool ran = false;
        QTimer::singleShot(0, &f.view, [&] { ran = true; });
        EditCommands(f.context).columnClicked(0);
        QVERIFY(!ran);
        QCOMPARE(places(f.table()), ascending);
        QTRY_VERIFY(ran);
    }
};

QTEST_MAIN(TestLargeSort)
#include "tst_largesort.moc"
