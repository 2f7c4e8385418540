// The fast sorts against the plain ones they replace: a stable sort that compares
// every pair of texts with the collator, or every pair of values, on generated tables
// full of the texts that trip up collation. Longer than most files: the generators of
// tricky texts and the reference sorts are shared by every case here.
#include "sorting/collationweights.h"
#include "sorting/runresolver.h"
#include "sorting/sorting.h"
#include "sorting/sortkeys.h"
#include "sorting/textkeys.h"
#include "support/fieldbytes.h"
#include "table/table.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>

using namespace velmora;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(velmora::ColumnType)

namespace {

// Pieces texts are made of, by what they test.
const QStringList plainPieces = {u"a"_s, u"A"_s, u"b"_s,  u"e"_s,  u"E"_s,  u"o"_s,  u"s"_s, u"z"_s,
                                 u"Z"_s, u"c"_s, u"h"_s,  u"i"_s,  u"I"_s,  u"l"_s,  u"n"_s, u"0"_s,
                                 u"1"_s, u"9"_s, u"10"_s, u"ch"_s, u"aa"_s, u"ll"_s, u"dz"_s};
const QStringList punctuation = {u" "_s, u"-"_s, u"'"_s,  u"."_s, u","_s,  u"_"_s,
                                 u"/"_s, u"("_s, u"\""_s, u"@"_s, u"~"_s,  u"  "_s,
                                 u"&"_s, u"#"_s, u"^"_s,  u"`"_s, u"\\"_s, u"|"_s};
// Latin-1 and the rest of Windows-1252.
const QStringList accented = {
    u"\u00e1"_s, u"\u00e0"_s, u"\u00e2"_s, u"\u00e4"_s, u"\u00e3"_s, u"\u00e5"_s, u"\u00c5"_s,
    u"\u00e6"_s, u"\u00c6"_s, u"\u00e7"_s, u"\u00e9"_s, u"\u00c9"_s, u"\u00e8"_s, u"\u00ea"_s,
    u"\u00eb"_s, u"\u00ed"_s, u"\u00ef"_s, u"\u00f1"_s, u"\u00d1"_s, u"\u00f3"_s, u"\u00f6"_s,
    u"\u00d6"_s, u"\u00f8"_s, u"\u00d8"_s, u"\u00f5"_s, u"\u0153"_s, u"\u0152"_s, u"\u00df"_s,
    u"\u00fa"_s, u"\u00fc"_s, u"\u00dc"_s, u"\u00fd"_s, u"\u00ff"_s, u"\u0178"_s, u"\u00fe"_s,
    u"\u00de"_s, u"\u00f0"_s, u"\u00d0"_s, u"\u0160"_s, u"\u0161"_s, u"\u017d"_s, u"\u017e"_s,
    u"\u00aa"_s, u"\u00ba"_s, u"\u00b9"_s, u"\u00b2"_s, u"\u00bd"_s, u"\u00a0"_s, u"\u00ad"_s,
    u"\u00b5"_s, u"\u00a9"_s, u"\u00ab"_s, u"\u00bf"_s, u"\u00d7"_s, u"\u20ac"_s, u"\u201e"_s,
    u"\u201c"_s, u"\u201d"_s, u"\u2018"_s, u"\u2019"_s, u"\u2013"_s, u"\u2014"_s, u"\u2026"_s,
    u"\u2022"_s, u"\u2122"_s, u"\u0192"_s, u"\u02c6"_s, u"\u02dc"_s, u"\u2030"_s, u"\u2039"_s};
// Beyond Windows-1252: other scripts, a combining accent, controls, a byte-order mark,
// a character outside the BMP.
const QStringList foreign = {u"\u0101"_s, u"\u0142"_s, u"\u0131"_s,     u"\u0130"_s, u"\u03b1"_s,
                             u"\u0434"_s, u"\u4e2d"_s, u"\U0001F600"_s, u"\u0301"_s, u"\u0001"_s,
                             u"\u001f"_s, u"\ufeff"_s, u"\u200b"_s,     u"\u0308"_s};
const QStringList prefixes = {u"Lorem ipsum dolor sit "_s, u"lorem ipsum dolor sit "_s,
                              u"Lorem ipsum d\u00f6lor sit "_s, u"The quick brown fox "_s};

// Keys alike in every part the sort reads.
bool sameKey(const textsortparts::TextKey &a, const textsortparts::TextKey &b) {
    return a.high == b.high && a.low == b.low && a.accents == b.accents && a.flagged == b.flagged &&
           a.longer == b.longer && a.pendingAt == b.pendingAt;
}

QString randomText(QRandomGenerator &random) {
    QString text;
    if (random.bounded(6) == 0)
        text = prefixes[random.bounded(int(prefixes.size()))];
    const int pieces = int(random.bounded(9));
    for (int i = 0; i < pieces; ++i) {
        const int kind = int(random.bounded(20));
        const QStringList &from = kind < 9    ? plainPieces
                                  : kind < 13 ? punctuation
                                  : kind < 19 ? accented
                                              : foreign;
        text += from[random.bounded(int(from.size()))];
    }
    return text;
}

// A variant of an earlier text: the same, in other case, or with one accent more or less.
QString variant(const QString &text, QRandomGenerator &random) {
    switch (random.bounded(4)) {
    case 0:
        return text.toUpper();
    case 1:
        return text.toLower();
    case 2: {
        QString out = text;
        out.replace(u'e', u'\u00e9');
        return out;
    }
    default:
        return text;
    }
}

// A two-column table whose second column holds tricky texts: duplicates and variants
// of earlier ones, empty texts and entries with no text there at all. With a `pool`,
// the texts are drawn from that many, as in a column of names or places.
Table trickyTable(quint32 seed, int entries, int pool = 0) {
    QRandomGenerator random(seed);
    Table table;
    table.addColumn(u"Row"_s);
    table.addColumn(u"Key"_s);
    QStringList made;
    for (int row = 0; row < entries; ++row) {
        const QString id = QString::number(row);
        const int kind = int(random.bounded(20));
        if (kind == 0) {
            table.addEntry(QStringList{id}); // no text in the key column
            continue;
        }
        QString text;
        if (kind == 1)
            text = QString();
        else if (!made.isEmpty() && (kind < 8 || made.size() >= pool) && pool > 0)
            text = made[random.bounded(int(made.size()))];
        else if (kind < 8 && !made.isEmpty())
            text = variant(made[random.bounded(int(made.size()))], random);
        else
            text = randomText(random);
        made.append(text);
        table.addEntry(QStringList{id, text});
    }
    return table;
}

// The plain sort: the collator on every pair, stable.
std::vector<qsizetype> collatorOrder(const Table &table, int column, bool descending) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    std::vector<QString> texts;
    for (qsizetype row = 0; row < table.entryCount(); ++row)
        texts.push_back(table.text(row, column));
    std::vector<qsizetype> order(texts.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int c = collator.compare(texts[size_t(a)], texts[size_t(b)]);
        return descending ? c > 0 : c < 0;
    });
    return order;
}

std::vector<qsizetype> valueOrder(const Table &table, int column, bool descending) {
    const sortkeys::DateReader dates;
    std::vector<std::optional<double>> values;
    for (qsizetype row = 0; row < table.entryCount(); ++row) {
        const QString text = table.text(row, column);
        values.push_back(table.columnType(column) == ColumnType::Number
                             ? sortkeys::numberValue(text)
                             : dates.value(text));
    }
    const auto less = [&](qsizetype a, qsizetype b) {
        const std::optional<double> &va = values[size_t(a)];
        const std::optional<double> &vb = values[size_t(b)];
        return vb && (!va || *va < *vb);
    };
    std::vector<qsizetype> order(values.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return descending ? less(b, a) : less(a, b);
    });
    return order;
}

// Where two orders part, for a readable failure.
QByteArray firstDifference(const Table &table, int column, const std::vector<qsizetype> &got,
                           const std::vector<qsizetype> &want) {
    for (size_t i = 0; i < got.size() && i < want.size(); ++i) {
        if (got[i] != want[i]) {
            return QStringLiteral("at %1: got row %2 \"%3\", want row %4 \"%5\"")
                .arg(i)
                .arg(got[i])
                .arg(table.text(got[i], column))
                .arg(want[i])
                .arg(table.text(want[i], column))
                .toUtf8();
        }
    }
    return QByteArrayLiteral("orders differ in length");
}

using Reference = std::vector<qsizetype> (*)(const Table &, int, bool);

// The sort of `column` in both directions against the plain one.
void compareBothWays(const Table &table, int column, Reference reference) {
    for (bool descending : {false, true}) {
        const EntryOrder sorted = sortPermutation(table, column, descending);
        const std::vector<qsizetype> got(sorted.begin(), sorted.end());
        const std::vector<qsizetype> want = reference(table, column, descending);
        QVERIFY2(got == want, firstDifference(table, column, got, want).constData());
    }
}

// Locales whose collation has letters of their own, contractions, accents that count
// from the end (Canadian French), other scripts first, or none at all (C).
const QStringList locales = {u"en_US"_s, u"de_DE"_s, u"fr_FR"_s, u"es_ES"_s, u"sv_SE"_s,
                             u"da_DK"_s, u"cs_CZ"_s, u"hu_HU"_s, u"tr_TR"_s, u"pl_PL"_s,
                             u"lt_LT"_s, u"is_IS"_s, u"ja_JP"_s, u"C"_s};
const QStringList moreLocales = {u"fr_CA"_s, u"vi_VN"_s, u"cy_GB"_s, u"hr_HR"_s, u"sk_SK"_s,
                                 u"fi_FI"_s, u"nb_NO"_s, u"et_EE"_s, u"lv_LV"_s, u"ro_RO"_s,
                                 u"ru_RU"_s, u"el_GR"_s, u"zh_CN"_s, u"ko_KR"_s, u"he_IL"_s};

// The units of a text by the weights, or nothing where a character is unknown.
std::optional<std::pair<QByteArray, QByteArray>> unitsOf(const CollationWeights &weights,
                                                         const QString &text) {
    QByteArray primary;
    QByteArray secondary;
    const QByteArray utf8 = text.toUtf8();
    for (WeightedChars chars(utf8, weights); !chars.atEnd();) {
        const CharWeights &w = chars.next();
        if (w.count == 0)
            return std::nullopt;
        for (int i = 0; i < w.count; ++i) {
            primary.append(char(w.units[size_t(i)].primary));
            secondary.append(char(w.units[size_t(i)].secondary));
        }
    }
    return std::make_pair(primary, secondary);
}

int sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

class TestSortEquivalence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    void textOrderEqualsCollator_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("entries");
        QTest::addColumn<int>("pool");
        for (const QString &locale : locales) {
            for (quint32 seed : {1u, 2u, 3u})
                QTest::addRow("%s seed %u", qPrintable(locale), seed)
                    << locale << seed << 3000 << 0;
        }
        for (const QString &locale : moreLocales)
            QTest::addRow("%s", qPrintable(locale)) << locale << 4u << 3000 << 0;
        // Large enough for the two-thread path.
        QTest::newRow("en_US two threads") << u"en_US"_s << 7u << 45000 << 0;
        QTest::newRow("da_DK two threads") << u"da_DK"_s << 8u << 45000 << 0;
        // Few distinct texts, sorted once each, on one thread and on two.
        QTest::newRow("en_US few texts") << u"en_US"_s << 9u << 6000 << 200;
        QTest::newRow("en_US few texts two threads") << u"en_US"_s << 10u << 45000 << 800;
        QTest::newRow("cs_CZ few texts two threads") << u"cs_CZ"_s << 11u << 45000 << 800;
        QTest::newRow("C few texts two threads") << u"C"_s << 12u << 45000 << 800;
    }
    void textOrderEqualsCollator() {
        QFETCH(QString, locale);
        QFETCH(quint32, seed);
        QFETCH(int, entries);
        QFETCH(int, pool);
        QLocale::setDefault(QLocale(locale));
        const Table table = trickyTable(seed, entries, pool);
        compareBothWays(table, 1, collatorOrder);
    }

    // Columns of other scripts, mostly unique, with some Latin, case variants,
    // duplicates and shared starts: the texts the weights do not know.
    void otherScriptsEqualCollator_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("entries");
        for (const QString &locale : {u"en_US"_s, u"ru_RU"_s, u"el_GR"_s, u"ja_JP"_s, u"ko_KR"_s,
                                      u"zh_CN"_s, u"sv_SE"_s, u"C"_s})
            QTest::newRow(qPrintable(locale)) << locale << 3000;
        // Large enough for the whole column to go by the collator's keys.
        for (const QString &locale : {u"en_US"_s, u"ru_RU"_s, u"ja_JP"_s, u"sv_SE"_s})
            QTest::addRow("%s two threads", qPrintable(locale)) << locale << 45000;
    }
    void otherScriptsEqualCollator() {
        QFETCH(QString, locale);
        QFETCH(int, entries);
        QLocale::setDefault(QLocale(locale));
        const QStringList scripts[] = {
            {u"\u0430"_s, u"\u0410"_s, u"\u0431"_s, u"\u0451"_s, u"\u0435"_s, u"\u0416"_s,
             u"\u044f"_s, u"\u0439"_s, u"\u0438"_s},
            {u"\u03b1"_s, u"\u0391"_s, u"\u03ac"_s, u"\u03b2"_s, u"\u03c9"_s, u"\u03ce"_s,
             u"\u03c2"_s, u"\u03c3"_s},
            {u"\u4e2d"_s, u"\u6587"_s, u"\u5b57"_s, u"\u65e5"_s, u"\u672c"_s, u"\u3042"_s,
             u"\u30a2"_s, u"\u304b"_s, u"\u30ab"_s},
            {u"\uac00"_s, u"\ud55c"_s, u"\uae00"_s, u"\u1100\u1161"_s, u"\ub098"_s},
            {u"\U0001F600"_s, u"\U0001F601"_s, u"\u2764"_s, u"\U0001F44D\U0001F3FD"_s},
            {u"a"_s, u"B"_s, u"\u00e9"_s, u" "_s, u"-"_s, u"1"_s, u"10"_s, u"9"_s}};
        QRandomGenerator random(41);
        Table table;
        table.addColumn(u"Row"_s);
        table.addColumn(u"Key"_s);
        QStringList made;
        for (int row = 0; row < entries; ++row) {
            QString text;
            const int kind = int(random.bounded(10));
            if (kind == 0 && !made.isEmpty()) {
                text = made[random.bounded(int(made.size()))];
            } else if (kind == 1 && !made.isEmpty()) {
                text = made[random.bounded(int(made.size()))].toUpper();
            } else {
                const QStringList &script = scripts[random.bounded(6)];
                if (kind == 2 && !made.isEmpty())
                    text = made[random.bounded(int(made.size()))];
                for (int i = 0, n = 1 + int(random.bounded(12)); i < n; ++i) {
                    const QStringList &from = random.bounded(8) == 0 ? scripts[5] : script;
                    text += from[random.bounded(int(from.size()))];
                }
            }
            made.append(text);
            table.addEntry(QStringList{QString::number(row), text});
        }
        compareBothWays(table, 1, collatorOrder);
    }

    // The same texts in long runs of duplicates, as in a column of names.
    void manyDuplicatesEqualCollator() {
        QLocale::setDefault(QLocale(u"en_US"_s));
        const QStringList names = {u"Jos\u00e9 Garc\u00eda"_s,
                                   u"jose garcia"_s,
                                   u"Jos\u00e9 Garcia"_s,
                                   u"Ana Stra\u00dfe"_s,
                                   u"ana Strasse"_s,
                                   u"\u00c6r\u00f8e"_s,
                                   u"Aeroe"_s,
                                   u"O'Brien"_s,
                                   u"OBrien"_s,
                                   u"de la Cruz"_s,
                                   u"Dela Cruz"_s,
                                   u"\u00c5ngstr\u00f6m"_s,
                                   u"Thérèse Núñez Zúñiga"_s,
                                   u"Therese Nunez Zuniga"_s,
                                   QString()};
        Table table;
        table.addColumn(u"Name"_s);
        QRandomGenerator random(5);
        for (int i = 0; i < 30000; ++i)
            table.addEntry(names[random.bounded(int(names.size()))]);
        compareBothWays(table, 0, collatorOrder);
    }

    // Whole numbers and dates lie on a common step and sort by their ranks on it; other
    // values by their whole keys. Columns of each kind, and halves of other steps and
    // ranges (the two threads' spacings joined), both ways.
    void valueRanksEqualPlainSort_data() {
        QTest::addColumn<ColumnType>("type");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("entries");
        for (int entries : {3000, 45000}) {
            for (const QString &kind : {u"whole"_s, u"halves of other steps"_s, u"far apart"_s,
                                        u"one value"_s, u"no values"_s})
                QTest::addRow("%s, %d", qPrintable(kind), entries)
                    << ColumnType::Number << kind << entries;
            QTest::addRow("dates and times, %d", entries)
                << ColumnType::Date << u"dates and times"_s << entries;
        }
    }
    void valueRanksEqualPlainSort() {
        QFETCH(ColumnType, type);
        QFETCH(QString, kind);
        QFETCH(int, entries);
        QLocale::setDefault(QLocale(u"en_US"_s));
        QRandomGenerator random(11);
        Table table;
        table.addColumn(u"Value"_s);
        table.setColumnType(0, type);
        for (int i = 0; i < entries; ++i) {
            QString text;
            const int pick = random.bounded(1000);
            if (pick < 50) {
                text = pick < 25 ? u"none"_s : QString(); // no value
            } else if (kind == u"whole"_s) {
                text = pick < 60 ? u"-0"_s : QString::number(random.bounded(-500, 500));
            } else if (kind == u"halves of other steps"_s) {
                // Of one binade, so that their keys lie as far apart as their values:
                // steps of 6 in each half, the second half 3 off the first.
                text = QString::number((1 << 20) + 6 * random.bounded(1000) +
                                       (i < entries / 2 ? 0 : 3));
            } else if (kind == u"far apart"_s) {
                // Too far apart for ranks beside the entry: whole keys.
                text = pick < 500 ? u"-9e300"_s : QString::number(random.bounded(100));
            } else if (kind == u"one value"_s) {
                text = u"42"_s;
            } else if (kind == u"dates and times"_s) {
                const QDateTime moment(QDate(1900, 1, 1).addDays(random.bounded(90000)),
                                       QTime(random.bounded(24), random.bounded(60)));
                text =
                    QLocale().toString(moment, pick < 500 ? u"M/d/yyyy"_s : u"M/d/yyyy h:mm AP"_s);
            }
            table.addEntry(text);
        }
        compareBothWays(table, 0, valueOrder);
    }

    // After a sort the entries' bytes lie out of their order and the keys are read in
    // the order the bytes lie in memory: equal texts and equal values must still keep
    // their entries' order, texts of other scripts too, whether they are few among
    // Latin texts or most of the column. Shuffled, or rising in strides across the
    // whole table, as a sort by a column of few values leaves it.
    void reorderedTableEqualsPlainSort_data() {
        QTest::addColumn<ColumnType>("type");
        QTest::addColumn<int>("otherScriptsInTen");
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("strided");
        QTest::newRow("few of other scripts") << ColumnType::Text << 1 << 3000 << false;
        QTest::newRow("most of other scripts") << ColumnType::Text << 9 << 3000 << false;
        QTest::newRow("few of other scripts, two threads")
            << ColumnType::Text << 1 << 45000 << false;
        QTest::newRow("most of other scripts, two threads")
            << ColumnType::Text << 9 << 45000 << false;
        QTest::newRow("numbers") << ColumnType::Number << 0 << 3000 << false;
        QTest::newRow("dates") << ColumnType::Date << 0 << 3000 << false;
        QTest::newRow("numbers, two threads") << ColumnType::Number << 0 << 45000 << false;
        QTest::newRow("texts, two threads, strided") << ColumnType::Text << 1 << 45000 << true;
        QTest::newRow("dates, two threads, strided") << ColumnType::Date << 0 << 45000 << true;
    }
    void reorderedTableEqualsPlainSort() {
        QFETCH(ColumnType, type);
        QFETCH(int, otherScriptsInTen);
        QFETCH(int, entries);
        QFETCH(bool, strided);
        QLocale::setDefault(QLocale(u"en_US"_s));
        const QStringList latin = {u"Jos\u00e9"_s, u"jos\u00e9"_s, u"JOSE"_s,    u"Ann"_s,
                                   u"ann"_s,       QString(),      u"Zo\u00eb"_s};
        const QStringList others = {u"\u0418\u0432\u0430\u043d"_s,
                                    u"\u0438\u0432\u0430\u043d"_s,
                                    u"\u4e2d\u6587"_s,
                                    u"\u03b1\u03b2"_s,
                                    u"\u0391\u0392"_s,
                                    u"\uac00\ub098"_s};
        QRandomGenerator random(13);
        Table table;
        table.addColumn(u"Key"_s);
        table.setColumnType(0, type);
        for (int i = 0; i < entries; ++i) {
            if (type == ColumnType::Text) {
                const QStringList &from =
                    int(random.bounded(10)) < otherScriptsInTen ? others : latin;
                table.addEntry(from[random.bounded(int(from.size()))]);
                continue;
            }
            // Many equal values, and some texts of no value.
            const int value = random.bounded(40);
            table.addEntry(value == 0 ? u"none"_s
                           : type == ColumnType::Number
                               ? QString::number(value)
                               : QDate(2000, 1, 1).addDays(value).toString(u"M/d/yyyy"_s));
        }
        EntryOrder order(size_t(table.entryCount()));
        if (strided) {
            constexpr qsizetype strides = 1000;
            size_t at = 0;
            for (qsizetype first = 0; first < strides; ++first) {
                for (qsizetype row = first; row < table.entryCount(); row += strides)
                    order[at++] = row;
            }
        } else {
            std::iota(order.begin(), order.end(), qsizetype(0));
            std::shuffle(order.begin(), order.end(), std::mt19937(3));
        }
        table.reorder(order);
        compareBothWays(table, 0, type == ColumnType::Text ? collatorOrder : valueOrder);
    }

    // Texts of the same letters with accents in every place: the first accent that
    // differs decides in French, the last one in Canadian French. Short texts, and
    // texts longer than a key, where the accents come after it.
    void accentPlacesEqualCollator_data() {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : {u"fr_FR"_s, u"fr_CA"_s, u"en_US"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void accentPlacesEqualCollator() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const QStringList letters = {u"e"_s, u"\u00e9"_s, u"\u00e8"_s, u"x"_s, u"E"_s};
        QStringList texts = {QString()};
        for (int length = 1; length <= 4; ++length) {
            const QStringList shorter = texts;
            for (const QString &start : shorter) {
                if (start.size() == length - 1) {
                    for (const QString &letter : letters)
                        texts.append(start + letter);
                }
            }
        }
        Table table;
        table.addColumn(u"Key"_s);
        for (const QString &text : texts) {
            table.addEntry(text);
            table.addEntry(u"Lorem ipsum dolor sit amet "_s + text);
        }
        compareBothWays(table, 0, collatorOrder);
    }

    // Texts that agree far beyond a key's length, some differing only in accents early
    // on (keys of later letters, then full weights), some only in the case and accents
    // of many words in a row, and texts that share long starts,
    // ordered by what follows: after a space, an accent, a combining mark, punctuation
    // or another script, in locales with contractions (cs_CZ "ch", da_DK "aa") and
    // accents counted from the end (fr_CA).
    void longSharedStartsEqualCollator_data() {
        QTest::addColumn<QString>("locale");
        for (const QString &locale :
             {u"en_US"_s, u"cs_CZ"_s, u"da_DK"_s, u"sv_SE"_s, u"fr_CA"_s, u"ja_JP"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void longSharedStartsEqualCollator() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const QStringList starts = {
            u"The quick brown fox jumps over the lazy dog and then runs far away "_s,
            u"The quick br\u00f6wn fox jumps over the lazy dog and then runs far away "_s,
            u"the quick brown fox jumps over the lazy dog and then runs far away "_s,
            u"The quick brown fox jumps over the lazy dog"_s,
            u"The quick brown fox jumps over the lazy dog and then runs far away c"_s,
            u"The quick brown fox jumps over the lazy dog and then runs far away a"_s,
            u"Zebras cross over the lazy dog and then run far awayc"_s,
            u"\u0416\u0443\u043a jumps over the lazy dog and then runs far away "_s};
        // Words of few letters that differ only in case or accents: runs that tie for
        // many rounds of keys after the start without sharing its bytes.
        const QStringList variants = {u"apple"_s, u"Apple"_s, u"\u00e9clair"_s, u"eclair"_s,
                                      u"zebra"_s, u"Zebra"_s, u"d\u00e9lta"_s,  u"delta"_s};
        QRandomGenerator random(21);
        Table table;
        table.addColumn(u"Key"_s);
        for (int i = 0; i < 6000; ++i) {
            QString text = starts[random.bounded(int(starts.size()))];
            if (i % 3 == 0) {
                // The first of these share more than the rest do.
                text = u"Dear customer, thank you for your order of "_s;
                if (i < 900)
                    text += u"apple zebra apple "_s;
                for (int word = 0; word < 8; ++word)
                    text += variants[random.bounded(int(variants.size()))] + u' ';
            } else {
                text += randomText(random);
            }
            table.addEntry(text);
        }
        compareBothWays(table, 0, collatorOrder);
    }

    // Most texts of a column of two threads' size start with one of a few long starts,
    // and are ordered by what follows. The first start's texts follow it with words
    // that tie for rounds of keys, or nothing; the second's are met by texts that share
    // its first weights (its first words, it without its last space, it and an accent,
    // it and a combining mark or a lone diaeresis);
    // the third's follow it with other scripts, some within their first letters.
    void manySharedStartsEqualCollator_data() { longSharedStartsEqualCollator_data(); }
    void manySharedStartsEqualCollator() {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const QStringList starts = {
            u"Minutes of the meeting of the board of directors held on the first day of "_s,
            u"Report on the state of the roads and bridges in the northern district of "_s,
            u"Zusammenfassung der Ergebnisse des zweiten Quartals f\u00fcr die Abteilung "_s};
        // Words of one case or accent apart; a text's first after its start may begin
        // with a letter that pairs, an accent, a letter of two units or punctuation.
        const QStringList firstWords = {u"apple"_s,       u"Apple"_s,
                                        u"zebra"_s,       u"Zebra"_s,
                                        u"ch"_s,          u"aa"_s,
                                        u"-"_s,           u"eclair"_s,
                                        u"h"_s,           u"a"_s,
                                        u"\u00e9clair"_s, u"\u00c6r\u00f8"_s,
                                        u"\u2026"_s,      u"\u201cquote\u201d"_s};
        const QStringList words = {u"apple"_s,      u"Apple"_s, u"\u00e9clair"_s, u"eclair"_s,
                                   u"d\u00e9lta"_s, u"delta"_s, u"ch"_s,          u"aa"_s};
        QRandomGenerator random(27);
        Table table;
        table.addColumn(u"Key"_s);
        for (int i = 0; i < 30000; ++i) {
            const int kind = int(random.bounded(100));
            const int start = kind % 3;
            QString text = starts[start];
            if (kind >= 90) {
                text = randomText(random);
            } else if (start == 0 && kind % 10 == 0) {
                // the start alone
            } else if (start == 1 && kind < 12) {
                const QStringList near = {u"Report on the state of the roads and bridges"_s,
                                          text.chopped(1),
                                          text + u"\u00e9t\u00e9"_s,
                                          QString(text).replace(u"northern"_s, u"southern"_s),
                                          text + u"\u0301"_s,
                                          text + u"\u00a8"_s};
                text = near[random.bounded(int(near.size()))] + randomText(random);
            } else {
                text += firstWords[random.bounded(int(firstWords.size()))];
                if (start == 2 && kind % 5 == 2)
                    text += u"\u0416\u0443\u043a"_s;
                for (int word = 0, n = int(random.bounded(8)); word < n; ++word)
                    text += u' ' + words[random.bounded(int(words.size()))];
                if (start > 0)
                    text += randomText(random);
            }
            table.addEntry(text);
        }
        compareBothWays(table, 0, collatorOrder);
        // Sorted by these texts, as a second click finds them: each start's texts lie
        // in one of the threads' halves.
        table.reorder(sortPermutation(table, 0, false));
        compareBothWays(table, 0, collatorOrder);
    }

    // Texts alike in their first letters, up to about as many as a record holds (fewer
    // on a larger table, whose entries take more of it), and then apart by a letter,
    // an accent or their length, some of them equal: on one thread and on two, in a
    // locale whose letters pair and in one that counts accents from the end.
    void sharedFirstLettersEqualCollator_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("entries");
        for (const QString &locale : {u"en_US"_s, u"cs_CZ"_s, u"fr_CA"_s}) {
            for (int entries : {3000, 45000})
                QTest::addRow("%s, %d", qPrintable(locale), entries) << locale << entries;
        }
    }
    void sharedFirstLettersEqualCollator() {
        QFETCH(QString, locale);
        QFETCH(int, entries);
        QLocale::setDefault(QLocale(locale));
        const QString start = u"abcdefghijklmnopqrst"_s;
        const QStringList ends = {u""_s,        u"a"_s,       u"b"_s, u"\u00e1"_s, u"A"_s,
                                  u"ab"_s,      u"a\u00e9"_s, u"z"_s, u" "_s,      u"-"_s,
                                  u"\u00e9a"_s, u"ch"_s,      u"h"_s, u"9"_s,      u"10"_s};
        QRandomGenerator random(23);
        Table table;
        table.addColumn(u"Key"_s);
        for (int i = 0; i < entries; ++i) {
            QString text = start.left(10 + int(random.bounded(8)));
            if (random.bounded(4) == 0)
                text[int(random.bounded(int(text.size())))] = u'\u00e4';
            for (int k = 0, n = int(random.bounded(3)); k < n; ++k)
                text += ends[random.bounded(int(ends.size()))];
            table.addEntry(text);
        }
        compareBothWays(table, 0, collatorOrder);
    }

    // The field finder (blocks of bytes at a time) against a count of TABs byte by byte,
    // on lines of every byte and length.
    void fieldBytesEqualPlainCount() {
        QRandomGenerator random(31);
        const QByteArray bytes = QByteArrayLiteral("\t\t\x08\x09\x89\xff\x00"
                                                   "a\xc3\xa9 ");
        Table table;
        table.addColumn(u"Key"_s);
        QByteArray arena;
        QList<std::pair<qsizetype, qsizetype>> places;
        for (int i = 0; i < 2000; ++i) {
            const qsizetype start = arena.size();
            for (int k = int(random.bounded(80)); k > 0; --k)
                arena.append(bytes[random.bounded(int(bytes.size()))]);
            places.append({start, arena.size() - start});
        }
        table.adoptArena(std::move(arena));
        for (const auto &[offset, length] : places)
            table.appendRawLine(offset, length);
        const auto plainField = [](QByteArrayView line, int field) {
            qsizetype start = 0;
            for (int k = 0; k < field; ++k) {
                const qsizetype tab = line.indexOf('\t', start);
                if (tab < 0)
                    return QByteArrayView();
                start = tab + 1;
            }
            const qsizetype tab = line.indexOf('\t', start);
            return line.sliced(start, (tab < 0 ? line.size() : tab) - start);
        };
        for (qsizetype row = 0; row < table.entryCount(); ++row) {
            for (int field = 0; field < 30; ++field) {
                const QByteArrayView want = plainField(table.rawLine(row), field);
                const QByteArrayView got = fieldOfLine(table.rawLine(row), field);
                QVERIFY2(got == want && (got.isEmpty() || got.data() == want.data()),
                         qPrintable(QStringLiteral("row %1 field %2").arg(row).arg(field)));
            }
        }
    }

    // Bytes that are not UTF-8 read as the replacement character, as Table::text gives them.
    void malformedBytesEqualCollator() {
        QLocale::setDefault(QLocale(u"en_US"_s));
        Table table;
        table.addColumn(u"Key"_s);
        const QList<QByteArray> lines = {"b",        "a\xff",        "a",
                                         "\xc3",     "\xe2\x82",     "\xc3\xa9",
                                         "e\x80z",   "\xed\xa0\x80", "\xf0\x9f\x98\x80",
                                         "\xc0\xaf", "a\xc3\xa9",    "A"};
        QByteArray arena;
        QList<std::pair<qsizetype, qsizetype>> places;
        for (const QByteArray &line : lines) {
            places.append({arena.size(), line.size()});
            arena.append(line);
        }
        table.adoptArena(std::move(arena));
        for (const auto &[offset, length] : places)
            table.appendRawLine(offset, length);
        compareBothWays(table, 0, collatorOrder);
    }

    // Where the weights of two texts differ, the collator orders them the same way;
    // where they are equal (accents known), the collator finds the texts equal.
    void weightsNeverContradictCollator_data() {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : locales + moreLocales)
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void weightsNeverContradictCollator() {
        QFETCH(QString, locale);
        const QLocale collation(locale);
        const QCollator collator = textCollator(collation);
        const CollationWeights weights(collator);
        QStringList alphabet = plainPieces + punctuation + accented;
        QRandomGenerator random(11);
        int decided = 0;
        for (int i = 0; i < 20000; ++i) {
            QString a;
            QString b;
            const int length = 1 + int(random.bounded(6));
            for (int k = 0; k < length; ++k) {
                a += alphabet[random.bounded(int(alphabet.size()))];
                // b mostly follows a, so that many pairs share long stretches
                b += random.bounded(3) == 0 ? alphabet[random.bounded(int(alphabet.size()))]
                                            : a.right(1);
            }
            const auto ua = unitsOf(weights, a);
            const auto ub = unitsOf(weights, b);
            if (!ua || !ub)
                continue;
            const int truth = sign(collator.compare(a, b));
            if (ua->first != ub->first) {
                QVERIFY2(sign(ua->first.compare(ub->first)) == truth, qPrintable(a + u" / "_s + b));
                ++decided;
            } else if (!ua->second.contains('\0') && !ub->second.contains('\0')) {
                QVERIFY2(sign(ua->second.compare(ub->second)) == truth,
                         qPrintable(a + u" / "_s + b));
                ++decided;
            }
        }
        // The weights must settle most pairs, or the fast sort is no faster.
        QVERIFY2(decided > 2000, qPrintable(QString::number(decided)));
    }

    // The keys of two rounds made from one reading of a text are those made one by
    // one: texts of every kind of piece, long enough to reach the later rounds, in
    // locales with pairs of letters and with accents counted from the end.
    void keysOfTwoRoundsEqualEachKey_data() {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : {u"en_US"_s, u"cs_CZ"_s, u"da_DK"_s, u"sv_SE"_s, u"fr_CA"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void keysOfTwoRoundsEqualEachKey() {
        QFETCH(QString, locale);
        const CollationWeights weights(textCollator(QLocale(locale)));
        QRandomGenerator random(17);
        for (int i = 0; i < 20000; ++i) {
            QString text;
            for (int part = int(random.bounded(6)); part >= 0; --part)
                text += randomText(random);
            const QByteArray bytes = text.toUtf8();
            for (const int first : {0, textsortparts::keyUnits, 2 * textsortparts::keyUnits}) {
                const auto [key, next] = textsortparts::windowKeys<2>(bytes, weights, first);
                QVERIFY2(sameKey(key, textsortparts::makeKey(bytes, weights, first)),
                         qPrintable(text));
                QVERIFY2(sameKey(next, textsortparts::makeKey(bytes, weights,
                                                              first + textsortparts::keyUnits)),
                         qPrintable(text));
            }
        }
    }

    // A text's keys do not depend on how it is read: a text that goes on beyond the
    // windows is read for its primary weights alone where it can be, and every
    // character of it otherwise; a round's record holds the same keys either way.
    // Texts around the length where the quicker reading is tried and around
    // the windows' end: that stop within them, end at their last unit, or go on by a
    // character the weights do not know or by one that makes a pair.
    void keysOfLongTextsEqualFullReading_data() { keysOfTwoRoundsEqualEachKey_data(); }
    void keysOfLongTextsEqualFullReading() {
        QFETCH(QString, locale);
        const CollationWeights weights(textCollator(QLocale(locale)));
        const auto same = [](const auto &a, const auto &b) {
            return std::equal(a.begin(), a.end(), b.begin(), sameKey);
        };
        QRandomGenerator random(23);
        for (int i = 0; i < 20000; ++i) {
            QString text;
            for (const int length = 16 + int(random.bounded(104)); text.size() < length;)
                text += randomText(random);
            const QByteArray bytes = text.toUtf8();
            qsizetype read = 0;
            for (const int round : {0, 1, 2}) {
                const int first = round * textsortparts::keyUnits;
                QVERIFY2(same(textsortparts::windowKeys<1>(bytes, weights, first),
                              textsortparts::readWindowKeys<1>(bytes, weights, first, &read)),
                         qPrintable(text));
                const auto keys = textsortparts::readWindowKeys<2>(bytes, weights, first, &read);
                QVERIFY2(same(textsortparts::windowKeys<2>(bytes, weights, first), keys),
                         qPrintable(text));
                // A round's record holds the same keys, however it reads them.
                textsortparts::RoundRecords records;
                const bool sure = textsortparts::addRoundRecord(records, bytes, weights, round, 7);
                const textsortparts::RoundRecord &r = records.front();
                QVERIFY2(r.key.high == keys[0].high && r.key.low == keys[0].low &&
                             r.key.nextHigh == keys[1].high && r.key.nextLow == keys[1].low &&
                             r.key.accents == keys[1].accents && r.number() == 7 &&
                             r.flagged() == keys[1].flagged && r.longer() == keys[1].longer &&
                             r.pending() == (keys[1].pendingAt >= 0) &&
                             sure == (keys[0].pendingAt < 0),
                         qPrintable(text));
            }
        }
    }

    // Read 64 bytes at a time, a text gives the primary weights it gives read eight ASCII
    // bytes or one character at a time: texts of every kind of piece from several first
    // units, with bytes that are no UTF-8 put in anywhere and characters of two and three
    // bytes across the 64 bytes' end.
    void wideReadingEqualsNarrow_data() { keysOfTwoRoundsEqualEachKey_data(); }
    void wideReadingEqualsNarrow() {
        if (!widereading::available())
            QSKIP("this processor does not read 64 bytes at a time");
        QFETCH(QString, locale);
        const CollationWeights weights(textCollator(QLocale(locale)));
        const QByteArray damage[] = {"\xC3"_ba,     "\xC2"_ba, "\x80"_ba,     "\xC3\xC3"_ba,
                                     "\xC3\x41"_ba, "\xFF"_ba, "\xE2\x82"_ba, "\xC3\xA9\xA9"_ba};
        QRandomGenerator random(29);
        int known = 0;
        int unknown = 0;
        for (int i = 0; i < 20000; ++i) {
            QString text;
            for (const int length = 30 + int(random.bounded(120)); text.size() < length;)
                text += randomText(random);
            QByteArray bytes = text.toUtf8();
            if (random.bounded(3) == 0)
                bytes.insert(random.bounded(bytes.size() + 1),
                             damage[random.bounded(int(std::size(damage)))]);
            // A character of several bytes across the 64 bytes' end: é, its first byte
            // last of the 64; the euro sign, its first two; ß (two units), its first.
            const std::pair<qsizetype, QByteArray> across[] = {
                {63, "\xC3\xA9"_ba}, {62, "\xE2\x82\xAC"_ba}, {63, "\xC3\x9F"_ba}};
            if (const auto &[at, character] = across[random.bounded(int(std::size(across)))];
                random.bounded(4) == 0 && bytes.size() > 67)
                bytes.replace(at, character.size(), character);
            for (const int first : {0, textsortparts::keyUnits, 2 * textsortparts::keyUnits}) {
                for (const int count : {textsortparts::keyUnits, 2 * textsortparts::keyUnits}) {
                    std::array<std::uint8_t, 2 * textsortparts::keyUnits + 64> narrow{};
                    std::array<std::uint8_t, 2 * textsortparts::keyUnits + 64> wide{};
                    const bool narrowKnown =
                        WeightedChars(bytes, weights)
                            .primariesOfLong(first, count, narrow.data(), false);
                    const bool wideKnown = WeightedChars(bytes, weights)
                                               .primariesOfLong(first, count, wide.data(), true);
                    QVERIFY2(narrowKnown == wideKnown &&
                                 (!narrowKnown ||
                                  std::equal(narrow.begin(), narrow.begin() + count, wide.begin())),
                             bytes.toHex().constData());
                    (narrowKnown ? known : unknown) += 1;
                }
            }
        }
        // The texts reach both answers, else the comparison would say little.
        QVERIFY(known > 1000 && unknown > 1000);
    }

    // The first keys found by a text's first bytes are those made for it: texts that
    // share starts and part after them, at, before or past byte 32, by a letter, an
    // accent, a pair of letters, a combining mark or characters of several bytes
    // whose keys read past the start.
    void keysByStartEqualEachKey_data() { keysOfTwoRoundsEqualEachKey_data(); }
    void keysByStartEqualEachKey() {
        QFETCH(QString, locale);
        const CollationWeights weights(textCollator(QLocale(locale)));
        // Starts whose sixteen units end before byte 32, at it and past it.
        const QStringList starts = {
            u"Dear customer, thank you for your order of "_s, u"Order 12345 - shipped to "_s,
            QString(10, QChar(0x20AC)) + u"ab total"_s, u"chchchchchchchchchchchchchchchchch"_s,
            QString(12, QChar(0x00E9)) + u"abcdefgh"_s};
        const QStringList pieces = {u"c"_s,       u"h"_s, u"ch"_s,     u"a"_s, u"\u00e9"_s,
                                    u"a\u0308"_s, u" "_s, u"\u65e5"_s, u"-"_s, u"Z"_s};
        QRandomGenerator random(19);
        textsortparts::StartKeys keys;
        for (int i = 0; i < 20000; ++i) {
            QString text = starts[random.bounded(int(starts.size()))];
            // Changed a little from byte 24 to byte 40, or not at all.
            if (random.bounded(2) == 0) {
                QList<int> places;
                for (int at = 0; at <= text.size(); ++at) {
                    const qsizetype byte = text.left(at).toUtf8().size();
                    if (byte >= 24 && byte < 40)
                        places.append(at);
                }
                if (!places.isEmpty())
                    text.insert(places[random.bounded(int(places.size()))],
                                pieces[random.bounded(int(pieces.size()))]);
            }
            for (int k = int(random.bounded(4)); k >= 0; --k)
                text += pieces[random.bounded(int(pieces.size()))];
            const QByteArray bytes = text.toUtf8();
            QVERIFY2(sameKey(keys.keyOf(bytes, weights), textsortparts::makeKey(bytes, weights)),
                     qPrintable(text));
        }
    }

    // In the locale the program is measured in, the letters of Windows-1252 are all
    // known, so that names and words never need the collator to get their keys.
    void weightsKnowWindows1252Letters() {
        const CollationWeights weights(textCollator(QLocale(u"en_US"_s)));
        for (char32_t ch = 0x20; ch < 0x7F; ++ch)
            QVERIFY2(weights.of(ch).count > 0, qPrintable(QString::number(ch, 16)));
        for (char32_t ch = 0xC0; ch < 0x100; ++ch) {
            if (ch != 0xD7 && ch != 0xF7) // × and ÷ are signs, not letters
                QVERIFY2(weights.of(ch).count > 0, qPrintable(QString::number(ch, 16)));
        }
        QCOMPARE(weights.of(U'\u00e9').units[0].primary, weights.of(U'e').units[0].primary);
        QVERIFY(weights.of(U'\u00e9').units[0].secondary > weights.of(U'e').units[0].secondary);
        QCOMPARE(weights.of(U'\u00c6').count, 2); // Æ: A then E
        QCOMPARE(weights.of(U'\u0101').count, 0); // ā is not in Windows-1252
    }

    void valueOrderEqualsPlainSort_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<ColumnType>("type");
        QTest::addColumn<int>("entries");
        for (const QString &locale : {u"en_US"_s, u"de_DE"_s, u"fr_FR"_s}) {
            QTest::addRow("number %s", qPrintable(locale)) << locale << ColumnType::Number << 3000;
            QTest::addRow("date %s", qPrintable(locale)) << locale << ColumnType::Date << 3000;
        }
        QTest::newRow("number two threads") << u"en_US"_s << ColumnType::Number << 45000;
    }
    void valueOrderEqualsPlainSort() {
        QFETCH(QString, locale);
        QFETCH(ColumnType, type);
        QFETCH(int, entries);
        QLocale::setDefault(QLocale(locale));
        const QStringList values = {u"0"_s,
                                    u"-0"_s,
                                    u"00"_s,
                                    u"7"_s,
                                    u"-7"_s,
                                    u"12.5"_s,
                                    u"-12.5"_s,
                                    u"12,5"_s,
                                    u"1.234"_s,
                                    u"1,234"_s,
                                    u"1.234,5"_s,
                                    u"1e3"_s,
                                    u"x"_s,
                                    QString(),
                                    u" 7 "_s,
                                    u"+7"_s,
                                    u"1e400"_s,
                                    u"nan"_s,
                                    u".5"_s,
                                    u"5."_s,
                                    u"2024-01-02"_s,
                                    u"1/2/2024"_s,
                                    u"02.01.2024"_s,
                                    u"13:45"_s,
                                    u"2023-12-31T22:00:00"_s,
                                    u"12/31/23"_s,
                                    u"9/17/2003 8:50 PM"_s,
                                    u"9/17/2003 8:50 AM"_s,
                                    u"9/17/03 12:50 AM"_s,
                                    u"17.09.03 20:50"_s,
                                    u"17.09.2003 08:50"_s,
                                    u"17/09/2003 20:50"_s,
                                    u"99999999999999999999"_s,
                                    u"0.1"_s,
                                    u"0.10000000000000001"_s};
        Table table;
        table.addColumn(u"Value"_s);
        table.setColumnType(0, type);
        QRandomGenerator random(3);
        for (int i = 0; i < entries; ++i)
            table.addEntry(values[random.bounded(int(values.size()))]);
        compareBothWays(table, 0, valueOrder);
    }

    void numberReaderEqualsNumberValue_data() {
        QTest::addColumn<QString>("locale");
        for (const QString &locale : {u"en_US"_s, u"de_DE"_s, u"fr_FR"_s, u"de_CH"_s, u"sv_SE"_s,
                                      u"ar_EG"_s, u"hi_IN"_s, u"C"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void numberReaderEqualsNumberValue() {
        QFETCH(QString, locale);
        const QLocale loc(locale);
        const sortkeys::NumberReader reader(loc);
        const QString pieces = u"0123456789.-,e+ "_s;
        QRandomGenerator random(17);
        for (int i = 0; i < 20000; ++i) {
            QString text;
            const int length = 1 + int(random.bounded(12));
            for (int k = 0; k < length; ++k)
                text += pieces[random.bounded(k == 0 ? 12 : 10)]; // mostly digits
            if (random.bounded(4) == 0)
                text.insert(random.bounded(text.size() + 1), pieces[random.bounded(pieces.size())]);
            const std::optional<double> want = sortkeys::numberValue(text, loc);
            const std::optional<double> got = reader.value(text.toUtf8());
            QVERIFY2(got.has_value() == want.has_value(), qPrintable(text));
            if (want)
                QVERIFY2(*got == *want, qPrintable(text));
        }
    }

    // Dates and times in the locale's formats, whole and damaged: reading the bytes
    // gives what the general reading of the text gives.
    void dateReaderEqualsGeneralWay_data() {
        QTest::addColumn<QString>("locale");
        for (const QString &locale :
             {u"en_US"_s, u"de_DE"_s, u"fr_FR"_s, u"en_GB"_s, u"sv_SE"_s, u"fr_CA"_s, u"hu_HU"_s,
              u"ja_JP"_s, u"ko_KR"_s, u"zh_CN"_s, u"el_GR"_s, u"ar_EG"_s, u"hi_IN"_s, u"C"_s})
            QTest::newRow(qPrintable(locale)) << locale;
    }
    void dateReaderEqualsGeneralWay() {
        QFETCH(QString, locale);
        const QLocale loc(locale);
        sortkeys::DateReader reader(loc);
        const QString formats[] = {
            loc.dateFormat(QLocale::ShortFormat),
            loc.dateFormat(QLocale::ShortFormat) + u' ' + loc.timeFormat(QLocale::ShortFormat),
            loc.dateFormat(QLocale::ShortFormat).replace(u"yyyy"_s, u"yy"_s),
            loc.dateFormat(QLocale::ShortFormat).replace(u"yy"_s, u"yyyy"_s) + u' ' +
                loc.timeFormat(QLocale::ShortFormat)};
        const QString pieces = u"0123456789/.: -APMapm\u00a0"_s + loc.pmText();
        QRandomGenerator random(29);
        for (int i = 0; i < 1500; ++i) {
            const QDate date = QDate(1900, 1, 1).addDays(random.bounded(73000));
            const QTime time(random.bounded(24), random.bounded(60));
            QString text = loc.toString(QDateTime(date, time), formats[random.bounded(4)]);
            switch (random.bounded(4)) {
            case 0:
                text.insert(random.bounded(text.size() + 1), pieces[random.bounded(pieces.size())]);
                break;
            case 1:
                text.remove(random.bounded(text.size()), 1);
                break;
            case 2:
                text[random.bounded(text.size())] = pieces[random.bounded(pieces.size())];
                break;
            default:
                break;
            }
            const std::optional<double> want = reader.value(QStringView(text));
            const std::optional<double> got = reader.value(QByteArrayView(text.toUtf8()));
            QVERIFY2(got.has_value() == want.has_value(), qPrintable(text));
            if (want)
                QVERIFY2(*got == *want, qPrintable(text));
        }
    }

    // A reader remembers the format each shape of text took. Texts of one shape whose
    // digits make them a date, no date, or one for the general way, read in turn by
    // one reader, read as each does alone.
    void sameShapeReadsAsAlone_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("US dates and times")
            << u"en_US"_s
            << QStringList{u"9/17/2003 8:50 PM"_s, u"2/30/2003 8:50 PM"_s, u"9/17/0952 8:50 PM"_s,
                           u"9/17/0000 8:50 PM"_s, u"9/17/2003 0:50 PM"_s, u"9/17/2003 8:50 PM"_s,
                           u"9/17/03 8:50 PM"_s,   u"9/17/03 13:50 PM"_s,  u"2/29/1900 1:00 AM"_s,
                           u"2/29/2000 1:00 AM"_s};
        QTest::newRow("US dates") << u"en_US"_s
                                  << QStringList{u"12/31/1999"_s, u"13/31/1999"_s, u"12/31/0999"_s,
                                                 u"12/31/1999"_s, u"02/29/2001"_s, u"02/28/2001"_s};
        // Shapes are read eight bytes at a time: texts that end at, just before and
        // just after a word's end, and ones that differ only in their last byte.
        QTest::newRow("US texts across word ends")
            << u"en_US"_s
            << QStringList{u"1/2/24"_s,
                           u"1:2/24"_s,
                           u"1/2/202"_s,
                           u"1/2/2024"_s,
                           u"1/2/2024 1:05 AM"_s,
                           u"1/2/2024 1:05 PM"_s,
                           u"1/2/2024 1:05 Pm"_s,
                           u"11/2/2024 1:05 AM"_s,
                           u"11/2/2024 1:05 AX"_s,
                           u"12/31/1999 11:05 PM"_s,
                           u"12/31/1999 11:05 PN"_s,
                           u"12/31/1999 11:05 PM 1234567890ab"_s,
                           u"12/31/1999 11:05 PM 1234567890abc"_s,
                           u"12/31/1999 11:05 P\u00c9"_s,
                           u"1/2/24\u007f"_s};
        QTest::newRow("German dates and times")
            << u"de_DE"_s
            << QStringList{u"17.09.03 20:50"_s, u"17.09.03 24:50"_s, u"31.09.03 20:50"_s,
                           u"17.09.03 20:59"_s, u"17.09.2003"_s,     u"17.09.0003"_s};
    }
    void sameShapeReadsAsAlone() {
        QFETCH(QString, locale);
        QFETCH(QStringList, texts);
        const QLocale loc(locale);
        sortkeys::DateReader reader(loc);
        for (int round = 0; round < 2; ++round) {
            for (const QString &text : texts) {
                const QByteArray utf8 = text.toUtf8();
                const std::optional<double> alone =
                    sortkeys::DateReader(loc).value(QByteArrayView(utf8));
                const std::optional<double> remembered = reader.value(QByteArrayView(utf8));
                const std::optional<double> general = reader.value(QStringView(text));
                QVERIFY2(remembered == alone && remembered == general, qPrintable(text));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSortEquivalence)
#include "tst_sortequivalence.moc"
