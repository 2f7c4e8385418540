// The byte keys a sort radix-sorts must order any two texts exactly as the collator
// compares them, and be equal exactly where it finds them equal.

#include "sorting/collationkeys.h"
#include "sorting/collationweights.h"
#include "table/textencoding.h"

#include <QCollator>
#include <QRandomGenerator>
#include <QTest>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace velmora;

namespace {

int sign(int value) {
    return (value > 0) - (value < 0);
}

// Texts where a key made character by character could go wrong: contractions (Czech
// "ch"), Thai vowels written before their consonant, accents as combining marks in
// either order, letters an accent makes another letter (Cyrillic short i), Japanese
// length marks after kana, Hangul as syllables and as jamo, a Tibetan vowel whose
// parts combine, characters the collator ignores (alone too: the collator puts an
// empty text before them), the merge separator, emoji, and bytes that are not UTF-8.
QList<QByteArray> trickyTexts() {
    const QStringList texts = {
        QString(),
        u"a"_s,
        u"c"_s,
        u"h"_s,
        u"ch"_s,
        u"cha"_s,
        u"chz"_s,
        u"ci"_s,
        u"hz"_s,
        u"\u0438"_s,
        u"\u0439"_s,
        u"\u0438\u0306"_s,
        u"\u0438\u0306a"_s,
        u"\u0418\u0432\u0430\u043D"_s,
        u"\u03AC"_s,
        u"\u03B1\u0301"_s,
        u"\u03B1\u0301\u0323"_s,
        u"\u03B1\u0323\u0301"_s,
        u"\u30AB\u30FC"_s,
        u"\u30AB\u30A2"_s,
        u"\u30FC"_s,
        u"\u30FC\u30AB"_s,
        u"\u304B\u30FC"_s,
        u"\uAC00"_s,
        u"\u1100\u1161"_s,
        u"\u1100\u1161\u11A8"_s,
        u"\uAC01"_s,
        u"\u0F73"_s,
        u"\u0F71\u0F72"_s,
        u"\u0E40\u0E01"_s,
        u"\u0E01\u0E40"_s,
        u"\u0E01"_s,
        u"a\u00ADb"_s,
        u"\u00AD"_s,
        u"\u200B"_s,
        u"ab"_s,
        u"\uFEFFa"_s,
        u"\uFFFE"_s,
        u"a\uFFFEb"_s,
        u"\U0001F600"_s,
        u"\U0001F600a"_s,
        u"\u00DF"_s,
        u"ss"_s,
        u"\u00E6"_s,
        u"ae"_s,
        u"\u00E9"_s,
        u"e\u0301"_s,
        u"E"_s,
        u"\u4E00"_s,
        u"\u4E01"_s,
        u"\u0F0B"_s,
        u"a b"_s,
        u"a-b"_s,
        u"\u0627\u064E"_s,
        u"\u05D0\u05B8"_s,
        u"\u1780\u17D2\u1780"_s,
    };
    QList<QByteArray> out;
    for (const QString &text : texts)
        out.append(text.toUtf8());
    out.append(QByteArray("a\xC3(b"));
    out.append(QByteArray("\xED\xA0\x80z"));
    out.append(QByteArray("\xF0\x9F\x98"));
    return out;
}

// Characters for the random texts: Latin with and without accents, combining marks,
// Greek, Cyrillic, Han, kana with the length mark, Hangul syllables and jamo, Thai,
// Hebrew points, Devanagari, Khmer, emoji, and a few the collator ignores.
std::vector<char32_t> characterPool() {
    std::vector<char32_t> pool;
    const auto add = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c)
            pool.push_back(c);
    };
    add(0x20, 0x7E);
    add(0xC0, 0x17F);
    add(0x300, 0x36F);
    add(0x391, 0x3CE);
    add(0x1F00, 0x1F20);
    add(0x400, 0x45F);
    add(0x4E00, 0x4E40);
    add(0x3041, 0x3096);
    add(0x30A1, 0x30FC);
    add(0xAC00, 0xAC40);
    add(0x1100, 0x1112);
    add(0x1161, 0x1175);
    add(0x0E01, 0x0E3A);
    add(0x0E40, 0x0E4E);
    add(0x5D0, 0x5EA);
    add(0x591, 0x5C7);
    add(0x905, 0x94D);
    add(0x1780, 0x17D2);
    add(0x1F600, 0x1F64F);
    for (char32_t c : {0xADu, 0x200Bu, 0xFFFDu, 0x0F71u, 0x0F72u, 0x0F73u})
        pool.push_back(c);
    return pool;
}

QByteArray randomText(QRandomGenerator &random, const std::vector<char32_t> &pool) {
    std::u32string text;
    const int length = random.bounded(1, 9);
    for (int i = 0; i < length; ++i)
        text += pool[size_t(random.bounded(int(pool.size())))];
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toUtf8();
}

// The same text with one character more somewhere: a difference at any level.
QByteArray withOneMore(QRandomGenerator &random, const std::vector<char32_t> &pool,
                       const QByteArray &utf8) {
    std::u32string text = QString::fromUtf8(utf8).toStdU32String();
    const auto at = size_t(random.bounded(int(text.size()) + 1));
    text.insert(text.begin() + qsizetype(at), pool[size_t(random.bounded(int(pool.size())))]);
    return QString::fromUcs4(text.data(), qsizetype(text.size())).toUtf8();
}

} // namespace

class TestCollationKeys : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keysOrderAsCollator_data();
    void keysOrderAsCollator();
};

void TestCollationKeys::keysOrderAsCollator_data() {
    QTest::addColumn<QString>("locale");
    // Locales whose keys are built from each character's elements, and some whose
    // collator makes them (its own script moved first).
    for (const char *name :
         {"en_US", "de_DE", "cs_CZ", "sk_SK", "es_ES", "sv_SE", "da_DK", "vi_VN", "th_TH", "lt_LT",
          "hu_HU", "km_KH", "ja_JP", "ru_RU", "el_GR", "ko_KR"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestCollationKeys::keysOrderAsCollator() {
    QFETCH(QString, locale);
    const QLocale collation(locale);
    const CollationKeys keys(collation);
    QVERIFY(keys.isValid());
    const QCollator collator = textCollator(collation);
    std::vector<std::uint8_t> a;
    std::vector<std::uint8_t> b;
    const auto check = [&](const QByteArray &first, const QByteArray &second) {
        const qsizetype lengthA = keys.keyOf(first, a);
        const qsizetype lengthB = keys.keyOf(second, b);
        QVERIFY(lengthA > 0 && a[size_t(lengthA - 1)] == 0);
        QVERIFY(std::memchr(a.data(), 0, size_t(lengthA - 1)) == nullptr);
        QVERIFY(lengthB > 0 && b[size_t(lengthB - 1)] == 0);
        const int byKeys = sign(std::strcmp(reinterpret_cast<const char *>(a.data()),
                                            reinterpret_cast<const char *>(b.data())));
        // The sort gives the collator the texts as the table converts them.
        const int byCollator = sign(collator.compare(textencoding::fromUtf8Text(first),
                                                     textencoding::fromUtf8Text(second)));
        if (byKeys != byCollator) {
            qWarning("%s: %s against %s: keys say %d, the collator %d", qPrintable(locale),
                     first.toHex(' ').constData(), second.toHex(' ').constData(), byKeys,
                     byCollator);
        }
        QCOMPARE(byKeys, byCollator);
    };

    const QList<QByteArray> tricky = trickyTexts();
    for (const QByteArray &first : tricky) {
        for (const QByteArray &second : tricky) {
            check(first, second);
            if (QTest::currentTestFailed())
                return;
        }
    }

    QRandomGenerator random(20261216);
    const std::vector<char32_t> pool = characterPool();
    for (int i = 0; i < 4000; ++i) {
        const QByteArray first = randomText(random, pool);
        const QByteArray second =
            i % 2 ? withOneMore(random, pool, first) : randomText(random, pool);
        check(first, second);
        if (QTest::currentTestFailed())
            return;
    }
}

QTEST_GUILESS_MAIN(TestCollationKeys)
#include "tst_collationkeys.moc"
