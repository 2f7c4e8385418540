/*
 * Checks a table that keeps each entry as a line of TAB-separated fields, the model that gives its
 * entries a new order, and the byte scans that find a field in a line. Tests build their own table
 * or model, change it and read it back by row and column. An order lists the old row for each new
 * place; a prepared order also holds the reverse, so that selections and indexes can follow their
 * entries. The last test drives the scans on bare bytes, with no table.
 */
#include "support/fieldbytes.h"
#include "table/table.h"
#include "table/tablemodel.h"

#include <QPersistentModelIndex>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;
using velmora::EntryOrder;
using velmora::Table;
using velmora::TableModel;

namespace {
// More entries than a pass by place puts in place order at a time (2^20), so that a
// shuffled table goes piece by piece.
constexpr qsizetype byPlaceEntries = (qsizetype(1) << 20) + 12345;
} // namespace

// Qt Test runs a slot with a _data partner once for each row the partner adds. QFETCH finds a
// column by name and type, so both must agree between the two. The class has no fields, so the
// tests share no table.
class TestTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingFieldsReadEmpty();
    void setTextExtendsShortEntry();
    void separatorsBecomeBlanks_data();
    void separatorsBecomeBlanks();
    void removeColumnTakesItsTexts_data();
    void removeColumnTakesItsTexts();
    void editsDoNotDisturbOtherEntries();
    void reorderIsAPermutation();
    void preparedOrderKnowsNewPlaces_data();
    void preparedOrderKnowsNewPlaces();
    void indexesFollowAnOrderMadeForTheKeptEntries_data();
    void fieldReachCoversTheFarthestField_data();
    void fieldReachCoversTheFarthestField();
    void indexesFollowAnOrderMadeForTheKeptEntries();
    void windows1252FitIsTracked();
    void visitByPlaceSeesEachEntryOnce_data();
    void visitByPlaceSeesEachEntryOnce();
    void fieldsOfLongLines_data();
    void fieldsOfLongLines();
};

void TestTable::missingFieldsReadEmpty() {
    Table t;
    t.addColumn(u"A"_s);
    t.addColumn(u"B"_s);
    t.addEntry(u"only"_s);
    // Field count and hasField tell a missing field from an empty one; text reads both as an empty
    // string.
    QCOMPARE(t.fieldCount(0), 1);
    QCOMPARE(t.text(0, 0), u"only"_s);
    QCOMPARE(t.text(0, 1), QString());
    QVERIFY(!t.hasField(0, 1));
}

void TestTable::setTextExtendsShortEntry() {
    Table t;
    t.addEntry(u"a"_s);
    // The entry has one field, so fields 1 and 2 are added empty to put the text at index 3. The
    // sub item then goes after the last field, as field 4.
    t.setText(0, 3, u"d"_s);
    QCOMPARE(t.fields(0), (QStringList{u"a"_s, QString(), QString(), u"d"_s}));
    t.addSubItem(0, u"e"_s);
    QCOMPARE(t.fieldCount(0), 5);
    QCOMPARE(t.text(0, 4), u"e"_s);
}

void TestTable::separatorsBecomeBlanks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("tab") << u"a\tb"_s << u"a b"_s;
    QTest::newRow("line feed") << u"a\nb"_s << u"a b"_s;
    // Each separator gives one blank, so CR LF gives two and the text keeps its length. The next
    // row shows that outer blanks are not trimmed.
    QTest::newRow("cr lf") << u"a\r\nb"_s << u"a  b"_s;
    QTest::newRow("plain") << u" x "_s << u" x "_s;
}

void TestTable::separatorsBecomeBlanks() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    Table t;
    t.addColumn(typed);
    t.addEntry(QStringList{typed, typed});
    t.setText(0, 2, typed);
    QCOMPARE(t.columnTitle(0), stored);
    QCOMPARE(t.fields(0), (QStringList{stored, stored, stored}));
}

void TestTable::removeColumnTakesItsTexts_data() {
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("full");
    QTest::addColumn<QStringList>("shortEntry");
    // The full entry keeps the empty text after its final TAB. The short entry loses x with column
    // 0 but still has one empty field, not none; columns 1 and 2 lie beyond it and leave it alone.
    QTest::newRow("first") << 0 << QStringList{u"B"_s, u"C"_s}
                           << QStringList{u"b"_s, u"c"_s, QString()} << QStringList{QString()};
    QTest::newRow("middle") << 1 << QStringList{u"A"_s, u"C"_s}
                            << QStringList{u"a"_s, u"c"_s, QString()} << QStringList{u"x"_s};
    QTest::newRow("last") << 2 << QStringList{u"A"_s, u"B"_s}
                          << QStringList{u"a"_s, u"b"_s, QString()} << QStringList{u"x"_s};
}

void TestTable::removeColumnTakesItsTexts() {
    QFETCH(int, removed);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, full);
    QFETCH(QStringList, shortEntry);
    Table t;
    for (const QString &title : {u"A"_s, u"B"_s, u"C"_s})
        t.addColumn(title);
    // As a file line: three fields and the empty text after the final TAB.
    t.addEntry(QStringList{u"a"_s, u"b"_s, u"c"_s, QString()});
    t.addEntry(QStringList{u"x"_s});
    t.removeColumn(removed);
    QStringList gotTitles;
    for (int c = 0; c < t.columnCount(); ++c)
        gotTitles << t.columnTitle(c);
    QCOMPARE(gotTitles, titles);
    QCOMPARE(t.fields(0), full);
    QCOMPARE(t.fields(1), shortEntry);
    QCOMPARE(t.entryCount(), 2);
}

void TestTable::editsDoNotDisturbOtherEntries() {
    Table t;
    for (int i = 0; i < 3000; ++i)
        t.addEntry(QStringList{QString::number(i), u"sub %1"_s.arg(i)});
    // The new texts are over 200 characters, far longer than the old ones, so an edit written over
    // the old place would run into neighbouring entries.
    for (int i = 0; i < 3000; i += 7)
        t.setText(i, 1, u"edited %1 %2"_s.arg(i).arg(QString(200, u'x')));
    t.removeEntry(5);
    QCOMPARE(t.entryCount(), 2999);
    for (int i = 0; i < 2999; ++i) {
        // Rows from the removed one on move up by one: row 5 now holds entry 6, and row 6 holds
        // entry 7, an edited one.
        const int original = i < 5 ? i : i + 1;
        QCOMPARE(t.text(i, 0), QString::number(original));
        const QString expected = original % 7 == 0
                                     ? u"edited %1 %2"_s.arg(original).arg(QString(200, u'x'))
                                     : u"sub %1"_s.arg(original);
        QCOMPARE(t.text(i, 1), expected);
    }
}

void TestTable::reorderIsAPermutation() {
    Table t;
    for (const QString &s : {u"a"_s, u"b"_s, u"c"_s})
        t.addEntry(s);
    // Place 0 takes old row 2, so c comes first. Read the other way, with old row 0 going to place
    // 2, the list would give b, c, a.
    t.reorder({2, 0, 1});
    QCOMPARE(t.text(0, 0), u"c"_s);
    QCOMPARE(t.text(1, 0), u"a"_s);
    QCOMPARE(t.text(2, 0), u"b"_s);
}

void TestTable::preparedOrderKnowsNewPlaces_data() {
    QTest::addColumn<std::vector<qsizetype>>("order");
    QTest::newRow("one entry") << std::vector<qsizetype>{0};
    QTest::newRow("as it was") << std::vector<qsizetype>{0, 1, 2, 3};
    QTest::newRow("two swapped") << std::vector<qsizetype>{1, 0, 2};
    QTest::newRow("one cycle") << std::vector<qsizetype>{2, 0, 1};
    QTest::newRow("turned around") << std::vector<qsizetype>{4, 3, 2, 1, 0};
    // Rows 1 and 4 stay and 6 and 7 swap. The rest form one cycle: place 0 takes row 3, 3 takes 5,
    // 5 takes 2 and 2 takes 0.
    QTest::newRow("cycles and fixed points") << std::vector<qsizetype>{3, 1, 0, 5, 4, 2, 7, 6};
    // Enough entries for two threads, each giving back the order's memory as it reads it.
    for (const qsizetype count : {qsizetype(5000), qsizetype(300000)}) {
        std::vector<qsizetype> shuffled(static_cast<size_t>(count));
        std::iota(shuffled.begin(), shuffled.end(), qsizetype(0));
        QRandomGenerator random(7);
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        QTest::addRow("%lld shuffled", qlonglong(count)) << shuffled;
    }
}

// Each old entry's new place, for selections to follow their entries, and the
// entries in the new order.
void TestTable::preparedOrderKnowsNewPlaces() {
    QFETCH(std::vector<qsizetype>, order);
    Table t;
    for (size_t i = 0; i < order.size(); ++i)
        t.addEntry(QString::number(i));
    TableModel::PreparedOrder prepared =
        TableModel::prepareOrder(t, EntryOrder(order.begin(), order.end()));
    QCOMPARE(prepared.newPlace.size(), order.size());
    // The new places are the inverse of the order: {2, 0, 1} gives {1, 2, 0}, since old row 2 goes
    // to place 0.
    for (size_t i = 0; i < order.size(); ++i)
        QCOMPARE(qsizetype(prepared.newPlace[size_t(order[i])]), qsizetype(i));
    t.swapOrder(prepared.rows);
    for (size_t i = 0; i < order.size(); ++i)
        QCOMPARE(t.text(qsizetype(i), 0), QString::number(order[i]));
}

// How far a pass reading one field asks for each line: to the end of that field in
// the farthest line, in whole cache lines; a line without it to its end; never past
// the whole-line limit.
void TestTable::fieldReachCoversTheFarthestField_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<qsizetype>("reach");
    // Lines of a 10-byte field, a 100-byte one and a 2000-byte one; every third line's
    // second field ends 300 bytes in.
    QTest::newRow("first field") << 0 << qsizetype(64);
    QTest::newRow("second field, some lines longer") << 1 << qsizetype(320);
    QTest::newRow("past the whole-line limit") << 2 << Table::wholeLine;
    QTest::newRow("a field no line holds") << 5 << Table::wholeLine;
}
void TestTable::fieldReachCoversTheFarthestField() {
    QFETCH(int, column);
    QFETCH(qsizetype, reach);
    Table t;
    // The first field ends at byte 10, which rounds up to 64. The second starts at 11, after the
    // TAB, and ends at 11 + 289 = 300 at the farthest, which rounds up to 320. The third ends at
    // 2301.
    for (int i = 0; i < 1000; ++i)
        t.addEntry({QString(10, u'a'), QString(i % 3 == 0 ? 289 : 100, u'b'), QString(2000, u'c')});
    QCOMPARE(t.fieldReach(column), reach);
}

// An order made with the new places of the entries kept when it was made, or of all:
// every index follows its entry, one made after the order too, and one of an entry the
// caller also keeps (a selected row).
void TestTable::indexesFollowAnOrderMadeForTheKeptEntries_data() {
    QTest::addColumn<bool>("onlyKept");
    QTest::newRow("the kept entries") << true;
    QTest::newRow("every entry") << false;
}
void TestTable::indexesFollowAnOrderMadeForTheKeptEntries() {
    QFETCH(bool, onlyKept);
    TableModel model;
    model.addColumn(u"Key"_s);
    constexpr int count = 500;
    for (int i = 0; i < count; ++i)
        model.addEntry({QString::number(i)});
    // This index must exist before keptEntries is called, or its entry would not be found. The
    // result joins its row 7 with the caller's 300, in rising order.
    const QPersistentModelIndex kept = model.index(7, 0);
    const std::optional<std::vector<qsizetype>> entries =
        onlyKept ? model.keptEntries({300}) : std::nullopt;
    if (onlyKept)
        QCOMPARE(*entries, (std::vector<qsizetype>{7, 300}));
    EntryOrder order(count);
    // 37 and 500 share no factor, so each entry turns up once and the order is a permutation.
    // Entry 7 goes to place 108: 108 * 37 + 11 = 4007, which leaves 7.
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = (i * 37 + 11) % count;
    TableModel::PreparedOrder prepared =
        TableModel::prepareOrder(model.table(), order, {}, entries);
    // With kept entries the places are in watched and newPlace stays empty; otherwise newPlace
    // covers every entry. For an entry that is not watched, such as 123, placeOf gives -1.
    QCOMPARE(prepared.newPlace.empty(), onlyKept);
    if (onlyKept) { // noted as the order was made, not looked for after
        const auto at = [&](qsizetype entry) {
            return qsizetype(std::find(order.begin(), order.end(), entry) - order.begin());
        };
        QCOMPARE(prepared.watched->placeOf(7), at(7));
        QCOMPARE(prepared.watched->placeOf(300), at(300));
        QCOMPARE(prepared.watched->placeOf(123), qsizetype(-1));
    }
    // The model is not reordered yet, so row and entry number are still the same. Entry 123 was
    // not among the kept ones, yet its index must move with it too.
    const QPersistentModelIndex selected = model.index(300, 0);
    const QPersistentModelIndex later = model.index(123, 0);
    model.reorder(prepared);
    QCOMPARE(model.table().text(kept.row(), 0), u"7"_s);
    QCOMPARE(model.table().text(selected.row(), 0), u"300"_s);
    QCOMPARE(model.table().text(later.row(), 0), u"123"_s);
}

void TestTable::windows1252FitIsTracked() {
    Table t;
    t.addEntry(u"caf\u00e9 \u20ac"_s);
    QVERIFY(t.fitsWindows1252());
    t.setText(0, 1, u"\u65e5\u672c"_s);
    QVERIFY(!t.fitsWindows1252());
    t.clear();
    QVERIFY(t.fitsWindows1252());
}

void TestTable::visitByPlaceSeesEachEntryOnce_data() {
    QTest::addColumn<bool>("shuffled");
    QTest::addColumn<qsizetype>("begin");
    QTest::addColumn<qsizetype>("end");
    constexpr qsizetype count = byPlaceEntries;
    QTest::newRow("in order") << false << qsizetype(0) << count;
    QTest::newRow("shuffled, all") << true << qsizetype(0) << count;
    // Leaves out 1000 rows at the front and 7 at the end. The 1059914 left are still more than one
    // piece of 2^20, while the 40000 of the next row fit in one.
    QTest::newRow("shuffled, from within") << true << qsizetype(1000) << count - 7;
    QTest::newRow("shuffled, a few") << true << qsizetype(500) << qsizetype(40500);
}

// A pass by place visits each entry of its range once, with that entry's own line.
void TestTable::visitByPlaceSeesEachEntryOnce() {
    QFETCH(bool, shuffled);
    QFETCH(qsizetype, begin);
    QFETCH(qsizetype, end);
    constexpr qsizetype count = byPlaceEntries;
    Table t;
    QByteArray arena;
    // The arena holds the numbers in digits, each with a TAB after it. A line is the digits alone,
    // so the next one starts length + 1 further on. The arena goes in before the lines that point
    // into it.
    for (qsizetype i = 0; i < count; ++i)
        arena += QByteArray::number(i) + '\t';
    t.adoptArena(std::move(arena));
    t.reserveEntries(count);
    qsizetype at = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const qsizetype length = QByteArray::number(i).size();
        t.appendRawLine(at, length);
        at += length + 1;
    }
    if (shuffled) {
        EntryOrder order(static_cast<size_t>(count));
        std::iota(order.begin(), order.end(), qsizetype(0));
        QRandomGenerator random(11);
        std::shuffle(order.begin(), order.end(), random);
        t.reorder(std::move(order));
    }
    std::vector<std::uint8_t> seen(static_cast<size_t>(count), 0);
    bool linesRight = true;
    // Visits may come in another order than the rows, so they are counted by row and checked
    // afterwards. A QVERIFY inside the lambda would leave only the lambda, not the test, hence the
    // flag.
    t.visitLinesByPlace(begin, end, [&](qsizetype row, QByteArrayView line) {
        ++seen[size_t(row)];
        linesRight = linesRight && line == t.rawLine(row);
    });
    QVERIFY(linesRight);
    qsizetype wrong = 0;
    for (qsizetype row = 0; row < count; ++row)
        wrong += seen[size_t(row)] != (row >= begin && row < end ? 1 : 0);
    QCOMPARE(wrong, qsizetype(0));
}

void TestTable::fieldsOfLongLines_data() {
    QTest::addColumn<QList<int>>("lengths"); // of the line's fields, in bytes
    QTest::newRow("one long field") << QList<int>{200};
    QTest::newRow("long, then short ones") << QList<int>{100, 3, 0};
    QTest::newRow("short ones, then long") << QList<int>{3, 5, 0, 7, 150};
    QTest::newRow("a TAB at byte 32") << QList<int>{32, 40};
    QTest::newRow("a TAB after byte 32, little after it") << QList<int>{34, 10};
    QTest::newRow("a TAB at byte 63") << QList<int>{63, 70};
    QTest::newRow("a TAB at byte 64") << QList<int>{64, 70};
    QTest::newRow("TABs in a row, then long") << QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 80, 0};
    // The TABs are at bytes 40, 43, 46 and 49, so a step over bytes 32 to 63 meets all four and
    // must pick the right one.
    QTest::newRow("several TABs in one wide step") << QList<int>{40, 2, 2, 2, 50};
    QTest::newRow("each field over 64 bytes") << QList<int>{65, 65, 65};
    QTest::newRow("ends with a TAB") << QList<int>{70, 0};
    QTest::newRow("ends 33 bytes after its last TAB") << QList<int>{40, 33};
}

// Fields are found wherever their TABs fall among the steps of the scans, and a scan
// reads nothing past its line: the bytes after it are TABs too.
void TestTable::fieldsOfLongLines() {
    using namespace velmora;
    QFETCH(QList<int>, lengths);
    QByteArray bytes;
    QList<QByteArray> fields;
    for (int k = 0; k < lengths.size(); ++k) {
        QByteArray field;
        // Puts a byte above 127 at indexes 3, 10, 17 and so on, among letters. Adding k makes
        // fields of equal length differ.
        for (int i = 0; i < lengths[k]; ++i)
            field += i % 7 == 3 ? char(0xE9) : char('a' + (i + k) % 26);
        fields.append(field);
        bytes += (k > 0 ? "\t" : "") + field;
    }
    const qsizetype size = bytes.size();
    bytes += QByteArray(64, '\t');
    // The view stops before the added TABs. From here on bytes must not change, as the view and
    // both pointers look into its memory.
    const QByteArrayView line(bytes.constData(), size);
    const char *const begin = line.data();
    const char *const end = begin + size;
    qsizetype start = 0;
    // Goes two fields past the last. A missing field and an empty one both give an empty view, but
    // their starts differ: for {100, 3, 0} field 2 starts at 105, the line's size, and field 3
    // gives -1.
    for (int k = 0; k < lengths.size() + 2; ++k) {
        const bool held = k < lengths.size();
        QCOMPARE(fieldOfLine(line, k), held ? QByteArrayView(fields[k]) : QByteArrayView());
        QCOMPARE(fieldStart(line, k), held ? start : qsizetype(-1));
        if (!held)
            continue;
        const qsizetype fieldEndAt = start + fields[k].size();
        QCOMPARE(fieldEnd(line, start), fieldEndAt);
        // Either scan from the field's start, of the field after the next TAB: the
        // narrow one that runs where the processor has no wide one, and the wide one.
        const qsizetype next = fieldEndAt < size ? fieldEndAt + 1 : qsizetype(-1);
        QCOMPARE(fieldbytesparts::narrowFieldStart(begin, begin + start, end, 1), next);
        QCOMPARE(fieldbytesparts::narrowFieldEnd(begin, begin + start, end), fieldEndAt);
        if (fieldbytesparts::wideScans) {
            QCOMPARE(fieldbytesparts::wideFieldStart(begin, begin + start, end, 1), next);
            QCOMPARE(fieldbytesparts::wideFieldEnd(begin, begin + start, end), fieldEndAt);
        }
        start = fieldEndAt + 1;
    }
}

QTEST_APPLESS_MAIN(TestTable)
#include "tst_table.moc"
