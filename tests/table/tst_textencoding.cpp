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
    void everyWindows1252ByteSurvives();
    void inPlaceConversionMatchesDecoder();
};

void TestTextEncoding::detects_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("ascii") << "plain"_ba << TextEncoding::Windows1252;
    QTest::newRow("mark") << "\xef\xbb\xbfplain"_ba << TextEncoding::Utf8WithBom;
    QTest::newRow("valid UTF-8") << "\xc3\xb1"_ba << TextEncoding::Utf8;
    QTest::newRow("truncated sequence") << "\xc3"_ba << TextEncoding::Windows1252;
    QTest::newRow("overlong form") << "\xc0\xaf"_ba << TextEncoding::Windows1252;
    QTest::newRow("surrogate half") << "\xed\xa0\x80"_ba << TextEncoding::Windows1252;
    QTest::newRow("beyond U+10FFFF") << "\xf4\x90\x80\x80"_ba << TextEncoding::Windows1252;
    QTest::newRow("four-byte") << "\xf0\x9f\x98\x80"_ba << TextEncoding::Utf8;
    QTest::newRow("Latin-1 letter") << "Espa\xf1"
                                       "a"_ba
                                    << TextEncoding::Windows1252;
}

void TestTextEncoding::detects() {
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QCOMPARE(te::detect(bytes), encoding);
}

void TestTextEncoding::everyWindows1252ByteSurvives() {
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = te::decodeWindows1252(all);
    QCOMPARE(text.size(), 256);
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

void TestTextEncoding::inPlaceConversionMatchesDecoder() {
    QByteArray bytes;
    for (int i = 0; i < 1000; ++i)
        bytes.append(char((i * 37) & 0xFF));
    QByteArray converted = bytes;
    te::windows1252ToUtf8InPlace(converted);
    QCOMPARE(converted, te::decodeWindows1252(bytes).toUtf8());
}

QTEST_APPLESS_MAIN(TestTextEncoding)
#include "tst_textencoding.moc"
