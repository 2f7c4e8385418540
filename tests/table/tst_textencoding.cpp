/*
 * Checks the detection of a text's encoding and the conversions between Windows-1252 and UTF-8.
 * Detection is held against hand-picked byte sequences, while validity, growth and conversion are
 * held against Qt's own UTF-8 code or the plain decoder, so the quick paths must agree with the
 * simple ones. The tests share no state, and each function ending in _data supplies the rows for
 * the test of the same name.
 */
#include "table/textencoding.h"

#include <QTest>

using namespace Qt::StringLiterals;
namespace te = velmora::textencoding;
using velmora::TextEncoding;

class TestTextEncoding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void detects_data();
    void detects();
    void validityAgreesWithQt();
    void everyWindows1252ByteSurvives();
    void inPlaceConversionMatchesDecoder_data();
    void inPlaceConversionMatchesDecoder();
};

void TestTextEncoding::detects_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    // ASCII alone is valid UTF-8 too, yet it counts as Windows-1252; UTF-8 needs a mark or a valid
    // sequence of high bytes.
    QTest::newRow("ascii") << "plain"_ba << TextEncoding::Windows1252;
    QTest::newRow("mark") << "\xef\xbb\xbfplain"_ba << TextEncoding::Utf8WithBom;
    QTest::newRow("valid UTF-8") << "\xc3\xb1"_ba << TextEncoding::Utf8;
    QTest::newRow("truncated sequence") << "\xc3"_ba << TextEncoding::Windows1252;
    // C0 AF would spell the slash, 2F, in two bytes; UTF-8 allows only the shortest form.
    QTest::newRow("overlong form") << "\xc0\xaf"_ba << TextEncoding::Windows1252;
    QTest::newRow("surrogate half") << "\xed\xa0\x80"_ba << TextEncoding::Windows1252;
    QTest::newRow("beyond U+10FFFF") << "\xf4\x90\x80\x80"_ba << TextEncoding::Windows1252;
    QTest::newRow("four-byte") << "\xf0\x9f\x98\x80"_ba << TextEncoding::Utf8;
    QTest::newRow("overlong three-byte") << "\xe0\x9f\xbf"_ba << TextEncoding::Windows1252;
    // ED 9F BF is U+D7FF and valid; the next code point, ED A0 80, is the first surrogate and is
    // not.
    QTest::newRow("last before the surrogates") << "\xed\x9f\xbf"_ba << TextEncoding::Utf8;
    QTest::newRow("overlong four-byte") << "\xf0\x8f\xbf\xbf"_ba << TextEncoding::Windows1252;
    QTest::newRow("U+10FFFF") << "\xf4\x8f\xbf\xbf"_ba << TextEncoding::Utf8;
    QTest::newRow("truncated four-byte") << "ab\xf0\x9f\x98"_ba << TextEncoding::Windows1252;
    QTest::newRow("sequences back to back")
        << "\xe4\xb8\x80\xea\xb0\x80\xc3\xb1\xf0\x9f\x98\x80"_ba << TextEncoding::Utf8;
    // The literal is split because the escape would otherwise take the following "a" as another
    // hex digit.
    QTest::newRow("Latin-1 letter") << "Espa\xf1"
                                       "a"_ba
                                    << TextEncoding::Windows1252;
}

void TestTextEncoding::detects() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QCOMPARE(te::detect(bytes), encoding);
}

// Every lead and second byte, with tails that continue, stop or break a sequence, after
// enough ASCII for the block scans: well-formed exactly where Qt's decoder gives the
// bytes back, and the growth as Windows-1252 that of the decoded text.
void TestTextEncoding::validityAgreesWithQt() {
    // The tails complete different lengths: E2 82 is completed by 80 7F, F0 9F by 80 80, and C3 B1
    // by the empty one, while 80 80 after C3 B1 leaves stray bytes.
    const QByteArray tails[] = {"\x80\x80"_ba, "\xbf\xbf"_ba, "\xc0\x80"_ba, "\x80\x7f"_ba, {}};
    for (int lead = 0x80; lead < 0x100; ++lead) {
        for (int second = 0; second < 0x100; ++second) {
            for (const QByteArray &tail : tails) {
                const QByteArray bytes =
                    "0123456789abcdefghij"_ba + char(lead) + char(second) + tail + "z"_ba;
                // Qt replaces malformed bytes with U+FFFD, which encodes as EF BF BD, so the round
                // trip changes them.
                const bool wellFormed = QString::fromUtf8(bytes).toUtf8() == bytes;
                const te::ByteSummary summary = te::summarize(bytes);
                if (te::isValidUtf8(bytes) != wellFormed || summary.validUtf8 != wellFormed)
                    QFAIL(qPrintable(QString::fromLatin1(bytes.toHex(' '))));
                QVERIFY(!summary.ascii);
                // C3 41 80 80 grows by 5: one for C3 and two for each 80, the euro sign. C3 B1
                // would grow by 2, but it is valid UTF-8, so the summary gives 0.
                const qsizetype growth =
                    te::decodeWindows1252(bytes).toUtf8().size() - bytes.size();
                QCOMPARE(te::utf8SizeOfWindows1252(bytes) - bytes.size(), growth);
                // Valid UTF-8 is read as such: its growth is measured only when asked.
                QCOMPARE(summary.windows1252Growth, wellFormed ? 0 : growth);
            }
        }
    }
}

void TestTextEncoding::everyWindows1252ByteSurvives() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = te::decodeWindows1252(all);
    QCOMPARE(text.size(), 256);
    // Each byte gives one QChar, so the index is the byte's value. 81 and 9D have no character in
    // the code page and keep their number as control characters, which lets them be encoded back.
    QCOMPARE(text.at(0x80), QChar(0x20AC));
    QCOMPARE(text.at(0x81), QChar(0x81));
    QCOMPARE(text.at(0x9D), QChar(0x9D));
    QVERIFY(te::fitsWindows1252(text));
    QCOMPARE(te::encodeWindows1252(text), all);
    QByteArray back;
    te::appendUtf8AsWindows1252(text.toUtf8(), back);
    QCOMPARE(back, all);
    QVERIFY(!te::fitsWindows1252(u"\u65e5"_s));
}

void TestTextEncoding::inPlaceConversionMatchesDecoder_data() {
    QTest::addColumn<QByteArray>("bytes");
    QByteArray mixed;
    // 37 is odd, so any 256 steps in a row give each byte value once, with ASCII and high bytes
    // interleaved.
    for (int i = 0; i < 1000; ++i)
        mixed.append(char((i * 37) & 0xFF));
    QTest::newRow("every byte") << mixed;
    // Long enough that per-lane counts must be summed before they overflow.
    QTest::newRow("every byte, many blocks") << mixed.repeated(70);
    QTest::newRow("three-byte forms only") << QByteArray(70000, char(0x80));
    // 8A and 9F stand for U+0160 and U+0178, two bytes each in UTF-8, unlike 80, which takes
    // three.
    QTest::newRow("two-byte controls only") << "\x8a\x9f"_ba.repeated(35000);
    // Letters of Latin-1 widen eight bytes at a time: every mix of ASCII and letters
    // in a step, with the odd control among them and at the ends of steps.
    QByteArray letters;
    for (int b = 0xA0; b < 0x100; ++b)
        letters.append(char(b));
    QTest::newRow("Latin-1 letters only") << letters.repeated(700);
    QByteArray text;
    quint32 state = 7;
    for (int i = 0; i < 200000; ++i) {
        // Unsigned arithmetic wraps and the seed is fixed, so each run makes the same text. The
        // top byte picks: below 40 a letter from A0 to C7, 40 and 41 the bytes 88 and 89, the rest
        // printable ASCII.
        state = state * 1664525u + 1013904223u;
        const quint32 pick = state >> 24;
        if (pick < 40)
            text.append(char(0xA0 + pick % 0x60));
        else if (pick < 42)
            text.append(char(0x80 + pick % 0x20));
        else
            text.append(char(0x20 + pick % 0x5F));
    }
    QTest::newRow("letters and controls among ASCII") << text;
    QTest::newRow("short tail") << text.left(13);
    QTest::newRow("ASCII lines, then letters") << "A\nAB\n"_ba.repeated(300) + letters;
}

void TestTextEncoding::inPlaceConversionMatchesDecoder() {
    QFETCH(QByteArray, bytes);
    QByteArray converted = bytes;
    te::windows1252ToUtf8InPlace(converted);
    QCOMPARE(converted, te::decodeWindows1252(bytes).toUtf8());
    // Holds only for rows that are ASCII or not valid UTF-8: for valid sequences of high bytes the
    // summary gives 0, so a new row must not be made of those.
    QCOMPARE(te::summarize(bytes).windows1252Growth, converted.size() - bytes.size());
    // Counting a byte on the way: before the first high byte and after it.
    for (const char counted : {'\n', 'A'}) {
        // Starts at -1, which no count can be, so a call that leaves it unset fails.
        qsizetype count = -1;
        QCOMPARE(te::summarize(bytes, counted, count).windows1252Growth,
                 converted.size() - bytes.size());
        QCOMPARE(count, bytes.count(counted));
    }
}

QTEST_APPLESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
