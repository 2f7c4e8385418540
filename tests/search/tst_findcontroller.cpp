/*
 * Checks the search that answers a question about a TableModel in the background. A test fills a
 * model, hands a query to setQuery and waits for the finished signal, then reads the rows from
 * matches() and moves between them with step(). The later cases change the table or the question
 * while an answer may still be on its way.
 */
#include "search/findcontroller.h"
#include "table/tablemodel.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

FindQuery plain(const QString &text) {
    return FindQuery{text, -1, false, false, false};
}

// The second column holds the row number, so a query made of letters can match in the first column
// alone.
void fill(TableModel &model, int entries, const std::function<QString(int)> &text) {
    model.resetWith([&](Table &table) {
        table.addColumn(u"A"_s);
        table.addColumn(u"B"_s);
        for (int i = 0; i < entries; ++i)
            table.addEntry({text(i), QString::number(i)});
    });
}

// Waits for the answer to the question asked.
bool answered(FindController &find) {
    // The answer may have come before the spy exists, and waiting for a signal already sent would
    // run into the timeout.
    if (!find.isRunning())
        return true;
    QSignalSpy done(&find, &FindController::finished);
    return done.wait(30000);
}

} // namespace

class TestFindController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsAndSteps() {
        TableModel model;
        fill(model, 10, [](int i) { return i % 3 == 0 ? u"hit"_s : u"miss"_s; });
        FindController find(model);
        find.setQuery(plain(u"HIT"_s));
        QVERIFY(answered(find));
        QCOMPARE(find.matches(), (std::vector<qsizetype>{0, 3, 6, 9}));
        QCOMPARE(find.matchIndex(6), 2);
        QCOMPARE(find.matchIndex(5), -1);

        using Step = FindController::Step;
        auto step = [&](qsizetype from, bool forward) {
            const std::optional<Step> s = find.step(from, forward);
            // -2 stands for no step at all, because -1 already means no starting row in the calls
            // below.
            return s ? std::pair{s->row, s->wrapped} : std::pair{qsizetype(-2), false};
        };
        QCOMPARE(step(-1, true), std::pair(qsizetype(0), false));
        QCOMPARE(step(0, true), std::pair(qsizetype(3), false));
        QCOMPARE(step(4, true), std::pair(qsizetype(6), false));
        QCOMPARE(step(9, true), std::pair(qsizetype(0), true)); // past the end: from the top
        QCOMPARE(step(-1, false), std::pair(qsizetype(9), false));
        QCOMPARE(step(3, false), std::pair(qsizetype(0), false));
        QCOMPARE(step(0, false), std::pair(qsizetype(9), true)); // before the start: from the end
    }

    void emptyAndInvalidQuestions() {
        TableModel model;
        fill(model, 3, [](int) { return u"x"_s; });
        FindController find(model);
        find.setQuery(plain(u"x"_s));
        QVERIFY(answered(find));
        QCOMPARE(find.matches().size(), size_t(3));
        QSignalSpy done(&find, &FindController::finished);
        // The spy is read without running the event loop, so finished must be sent inside
        // setQuery, and the three matches found before must be gone.
        find.setQuery(plain(QString())); // answered at once: nothing
        QCOMPARE(done.size(), 1);
        QVERIFY(find.matches().empty());
        QVERIFY(!find.step(-1, true));
        find.setQuery(FindQuery{u"([a-"_s, -1, false, false, true});
        QCOMPARE(done.size(), 2);
        QVERIFY(!find.error().isEmpty());
        QVERIFY(find.matches().empty());
    }

    // The answer follows the table: a change stops the search first and asks again.
    void answerFollowsChanges() {
        TableModel model;
        fill(model, 200000, [](int i) { return i % 1000 == 0 ? u"needle"_s : u"hay"_s; });
        FindController find(model);
        find.setQuery(plain(u"needle"_s));
        // Changes while the worker may still be reading.
        model.setText(1, 0, u"a needle"_s);
        // The edit makes 201 matches and the removal takes one away, so the count is 200 as at the
        // start. The second match tells the answers apart: the old row 1000 is now 999.
        model.removeEntry(0);
        QTRY_VERIFY(!find.isRunning() && find.matches().size() == 200);
        QCOMPARE(find.matches().front(), qsizetype(0)); // the entry that was 1
        QCOMPARE(find.matches()[1], qsizetype(999));
        model.removeAllEntries();
        QTRY_VERIFY(!find.isRunning() && find.matches().empty());
    }

    // A pattern that backtracks without end on long fields gives up; the next question
    // is answered.
    void runawayExpressionEnds() {
        TableModel model;
        // The number of ways to split 40 letters among the nested groups doubles with each letter,
        // and the b keeps the anchor from holding. The second query is set without waiting for the
        // first and must still be answered.
        fill(model, 2000, [](int) { return QString(40, u'a') + u'b'; });
        FindController find(model);
        find.setQuery(FindQuery{u"(a+)+$"_s, 0, false, false, true});
        find.setQuery(FindQuery{u"b$"_s, 0, false, false, true});
        QVERIFY(answered(find));
        QCOMPARE(find.matches().size(), size_t(2000));
    }
};

QTEST_GUILESS_MAIN(TestFindController)
#include "tst_findcontroller.moc"
