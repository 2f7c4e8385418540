/*
 * Checks how a table is laid out for printing: first the x positions of its columns, then the
 * whole plan of texts, rules and page breaks. The second part fills a Table, builds a PrintPlan
 * from it and turns the plan into short strings, so that an expected page can be written as a
 * plain list. Both parts run from data tables, where a _data slot supplies the rows for the slot
 * of the same name.
 */
#include "printing/printlayout.h"

#include <QTest>

using namespace velmora;
using namespace Qt::StringLiterals;

using Widths = QList<float>;
using Positions = QList<int>;

namespace {

// The test class has a slot named columnPositions, which would hide the free function inside the
// class, so the call is made out here at namespace scope.
Positions positions(const Widths &widths, float printable) {
    const std::vector<float> w(widths.begin(), widths.end());
    Positions out;
    for (qint16 x : columnPositions(w, printable))
        out.append(x);
    return out;
}

// A table whose columns have the given titles and widths, and entries given as
// TAB-separated lines.
void fill(Table &table, const QStringList &columns, const QList<int> &widths,
          const QStringList &entries) {
    for (qsizetype c = 0; c < columns.size(); ++c)
        table.addColumn(columns[c], widths.value(c, Table::defaultColumnWidth));
    // split() keeps empty parts, so two TABs in a row give an empty sub-item in the middle instead
    // of moving the later ones left.
    for (const QString &line : entries)
        table.addEntry(line.split(u'\t'));
}

// The plan as readable lines: "page", "rule 3", "text 1 225 Town".
QStringList describe(const PrintPlan &plan) {
    QStringList out;
    plan.forEach([&](const PrintItem &item) {
        switch (item.kind) {
        case PrintItem::Kind::NewPage:
            out.append(u"page"_s);
            break;
        case PrintItem::Kind::Rule:
            out.append(u"rule %1"_s.arg(item.line));
            break;
        case PrintItem::Kind::Text:
            // The text goes in last: arg() replaces markers in the string built so far, so a
            // percent marker inside a text put in earlier would be taken for the next place.
            out.append(u"text %1 %2 %3"_s.arg(item.line).arg(item.x).arg(item.text));
            break;
        }
    });
    return out;
}

} // namespace

class TestPrintLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A result is the left edge of a column. A column's share of the total width is rounded first
    // and then added to the edge before it.
    void columnPositions_data() {
        QTest::addColumn<Widths>("widths");
        QTest::addColumn<float>("printable");
        QTest::addColumn<Positions>("expected");

        QTest::newRow("two columns, a quarter and three quarters")
            << Widths{100, 300} << 900.0f << Positions{0, 225};
        // A share is 333.33 and rounds to 333, so the third edge is 333 + 333 = 666; rounding the
        // sum 666.67 would give 667.
        QTest::newRow("three equal columns round down")
            << Widths{100, 100, 100} << 1000.0f << Positions{0, 333, 666};
        QTest::newRow("twice as wide stays twice as wide")
            << Widths{100, 200, 100} << 1000.0f << Positions{0, 250, 750};
        QTest::newRow("same proportions on another page")
            << Widths{100, 200, 100} << 11520.0f << Positions{0, 2880, 8640};
        // An eighth of 900 is 112.5, midway between two integers, and goes to the even 112.
        QTest::newRow("halves go to the even neighbour, down")
            << Widths{1, 7} << 900.0f << Positions{0, 112};
        QTest::newRow("halves go to the even neighbour, up")
            << Widths{3, 5} << 4.0f << Positions{0, 2};
        // A share is 0.5 and rounds to 0, so the edges do not move; rounding the running sums 0.5,
        // 1 and 1.5 would give 0, 1 and 2.
        QTest::newRow("each half rounds on its own")
            << Widths{1, 1, 1, 1} << 2.0f << Positions{0, 0, 0, 0};
        QTest::newRow("zero total width puts every column at 0")
            << Widths{0, 0, 0} << 900.0f << Positions{0, 0, 0};
        QTest::newRow("a zero-width column shares its neighbour's edge")
            << Widths{0, 100, 100} << 900.0f << Positions{0, 0, 450};
        QTest::newRow("no columns") << Widths{} << 900.0f << Positions{};
        // A share is 40000, more than the 32767 a qint16 can hold; the edges must stop there and
        // not wrap to negative numbers.
        QTest::newRow("edges beyond 16 bits stop at the largest")
            << Widths{1, 1, 1} << 120000.0f << Positions{0, 32767, 32767};
    }
    void columnPositions() {
        QFETCH(Widths, widths);
        QFETCH(float, printable);
        QFETCH(Positions, expected);
        QCOMPARE(positions(widths, printable), expected);
    }

    void plan_data() {
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("linesPerPage");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("entries under the header between rules")
            << QStringList{u"Name"_s, u"Town"_s} << QList<int>{100, 300}
            << QStringList{u"Ann\tOslo"_s, u"Bob\tRome"_s} << 100
            << QStringList{u"rule 1"_s,       u"text 1 0 Name"_s,   u"text 1 225 Town"_s,
                           u"rule 2"_s,       u"text 3 0 Ann"_s,    u"text 3 225 Oslo"_s,
                           u"text 4 0 Bob"_s, u"text 4 225 Rome"_s, u"rule 6"_s};
        // The middle sub-item of the second entry is empty, so no item comes out at 300, and the
        // third still lands at 600, the edge of its own column.
        QTest::newRow("missing sub-items print nothing, the next entry its own line")
            << QStringList{u"A"_s, u"B"_s, u"C"_s} << QList<int>{100, 100, 100}
            << QStringList{u"one"_s, u"two\t\tlast"_s} << 100
            << QStringList{u"rule 1"_s,       u"text 1 0 A"_s,      u"text 1 300 B"_s,
                           u"text 1 600 C"_s, u"rule 2"_s,          u"text 3 0 one"_s,
                           u"text 4 0 two"_s, u"text 4 600 last"_s, u"rule 6"_s};
        QTest::newRow("sub-items beyond the last column are not printed")
            << QStringList{u"A"_s} << QList<int>{100} << QStringList{u"x\ty\tz"_s} << 100
            << QStringList{u"rule 1"_s, u"text 1 0 A"_s, u"rule 2"_s, u"text 3 0 x"_s, u"rule 5"_s};
        QTest::newRow("columns but no entries: header, two empty lines, closing rule")
            << QStringList{u"A"_s, u"B"_s} << QList<int>{100, 100} << QStringList{} << 100
            << QStringList{u"rule 1"_s, u"text 1 0 A"_s, u"text 1 450 B"_s, u"rule 2"_s,
                           u"rule 4"_s};
        QTest::newRow("no columns: the entries' own texts and the three rules")
            << QStringList{} << QList<int>{} << QStringList{u"lone"_s} << 100
            << QStringList{u"rule 1"_s, u"rule 2"_s, u"text 3 0 lone"_s, u"rule 5"_s};
        QTest::newRow("zero-width columns print every text at 0")
            << QStringList{u"A"_s, u"B"_s} << QList<int>{0, 0} << QStringList{u"x\ty"_s} << 100
            << QStringList{u"rule 1"_s,     u"text 1 0 A"_s, u"text 1 0 B"_s, u"rule 2"_s,
                           u"text 3 0 x"_s, u"text 3 0 y"_s, u"rule 5"_s};
        // Four lines a page: lines 0-3 on page 1, 4-7 on page 2; the titles are not
        // repeated and the closing rule ends the last entry's page.
        QTest::newRow("rows run on to a new page")
            << QStringList{u"A"_s} << QList<int>{100} << QStringList{u"e1"_s, u"e2"_s, u"e3"_s} << 4
            << QStringList{u"rule 1"_s, u"text 1 0 A"_s,  u"rule 2"_s,      u"text 3 0 e1"_s,
                           u"page"_s,   u"text 0 0 e2"_s, u"text 1 0 e3"_s, u"rule 3"_s};
        // Two lines a page: the rule under the titles falls on the boundary and is
        // drawn at the foot of the titles' page, not alone at the top of the next.
        // The empty line after the last entry would begin a page of its own: the
        // closing rule goes under the last entry instead.
        QTest::newRow("rules on page boundaries stay at the foot of the page above")
            << QStringList{u"A"_s} << QList<int>{100} << QStringList{u"e1"_s} << 2
            << QStringList{u"rule 1"_s, u"text 1 0 A"_s,  u"rule 2"_s,
                           u"page"_s,   u"text 1 0 e1"_s, u"rule 2"_s};
        // Three lines a page: the empty line after the last entry ends page 2 and the
        // closing rule lies under it, on the same page.
        QTest::newRow("the closing rule under the empty line at a page's foot")
            << QStringList{u"A"_s} << QList<int>{100} << QStringList{u"e1"_s, u"e2"_s} << 3
            << QStringList{u"rule 1"_s,      u"text 1 0 A"_s,  u"rule 2"_s, u"page"_s,
                           u"text 0 0 e1"_s, u"text 1 0 e2"_s, u"rule 3"_s};
    }
    void plan() {
        QFETCH(QStringList, columns);
        QFETCH(QList<int>, widths);
        QFETCH(QStringList, entries);
        QFETCH(int, linesPerPage);
        QFETCH(QStringList, expected);

        Table table;
        fill(table, columns, widths, entries);
        const PrintPlan plan(table, 900.0f, linesPerPage);
        const QStringList items = describe(plan);
        QCOMPARE(items, expected);
        // A page item is a break between two pages and the first page has none, so there is one
        // page more than there are breaks.
        QCOMPARE(plan.pageCount(), qsizetype(items.count(u"page"_s) + 1));
    }

    // The widths add up to 200 and the first column has a quarter of that: 225 of 900, 2750 of
    // 11000. The unit of the table widths does not matter.
    void planUsesTheTableWidthsAsRatios() {
        Table table;
        fill(table, {u"A"_s, u"B"_s}, {50, 150}, {});
        QCOMPARE(PrintPlan(table, 900.0f, 60).columnX(), (std::vector<qint16>{0, 225}));
        QCOMPARE(PrintPlan(table, 11000.0f, 60).columnX(), (std::vector<qint16>{0, 2750}));
    }
};

QTEST_GUILESS_MAIN(TestPrintLayout)
#include "tst_printlayout.moc"
