// Large tables: a generated table of 200k entries survives open, reorder, edit, save
// and reopen byte for byte; a reordered table's pieces made where their lines lie come
// out in entry order; the two-thread reader agrees with a plain reading of the line
// rules wherever the file's middle falls; a read that fails part-way keeps the
// complete lines before the failure.

#include "../../bench/tablegenerator.h"
#include "table/tablefile.h"
#include "table/tablefileparts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using velmora::EntryOrder;
using velmora::Table;
using velmora::TextEncoding;
namespace tablefile = velmora::tablefile;
namespace textencoding = velmora::textencoding;
namespace benchdata = velmora::benchdata;

namespace {

constexpr qsizetype scaleEntries = 200000;

QByteArray fileBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Writes `bytes` to a file in `dir` and reads that into `table`.
velmora::FileResult readThroughFile(const QTemporaryDir &dir, const QByteArray &bytes,
                                    Table &table) {
    const QString path = dir.filePath(u"large.vmd"_s);
    if (!writeBytes(path, bytes))
        return velmora::FileResult::failure(u"the file could not be written"_s);
    return tablefile::read(path, table);
}

// Says where two large byte arrays first differ, instead of printing them.
QString firstDifference(const QByteArray &got, const QByteArray &want) {
    const qsizetype n = std::min(got.size(), want.size());
    qsizetype i = 0;
    while (i < n && got[i] == want[i])
        ++i;
    if (i == n && got.size() == want.size())
        return {};
    return u"sizes %1 and %2, first difference at byte %3: got \"%4\", want \"%5\""_s
        .arg(got.size())
        .arg(want.size())
        .arg(i)
        .arg(QString::fromLatin1(got.mid(std::max<qsizetype>(0, i - 20), 40).toPercentEncoding()),
             QString::fromLatin1(want.mid(std::max<qsizetype>(0, i - 20), 40).toPercentEncoding()));
}

// Where the bytes a save of `table` writes first differ from `want`; empty where nowhere.
QString savedDifference(const Table &table, const QByteArray &want) {
    return firstDifference(tablefile::toBytes(table), want);
}

// The lines of a table file by the plain rules: a line ends at CR LF or a CR alone
// (at LF in a file whose first line end is an LF); blank lines hold no entry.
QList<QByteArray> plainLines(QByteArrayView bytes) {
    QList<QByteArray> lines;
    const qsizetype firstBreak = [&] {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            if (bytes[i] == '\r' || bytes[i] == '\n')
                return i;
        }
        return bytes.size();
    }();
    const bool lfMode = firstBreak < bytes.size() && bytes[firstBreak] == '\n';
    const char stop = lfMode ? '\n' : '\r';
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf(stop, start);
        if (end < 0)
            end = bytes.size();
        if (lines.isEmpty() || end > start) // the header may be blank, entries not
            lines.append(bytes.sliced(start, end - start).toByteArray());
        start = end + 1;
        if (!lfMode && start < bytes.size() && bytes[start] == '\n')
            ++start;
    }
    return lines;
}

// A device that serves `bytes` and fails with a read error at byte `failAt`.
class FailingDevice : public QIODevice {
public:
    FailingDevice(QByteArray bytes, qint64 failAt) : m_bytes(std::move(bytes)), m_failAt(failAt) {}
    qint64 size() const override { return m_bytes.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        if (m_served >= m_failAt) {
            setErrorString(u"Device I/O error"_s);
            return -1;
        }
        const qint64 n = std::min(maxSize, m_failAt - m_served);
        std::memcpy(data, m_bytes.constData() + m_served, size_t(n));
        m_served += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_failAt;
    qint64 m_served = 0;
};

} // namespace

class TestTableScale : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripAfterReorderAndEdit_data();
    void roundTripAfterReorderAndEdit();
    void piecesByPlaceKeepEntryOrder_data();
    void piecesByPlaceKeepEntryOrder();
    void readerAgreesWithPlainLines_data();
    void readerAgreesWithPlainLines();
    void failedReadKeepsCompleteLines_data();
    void failedReadKeepsCompleteLines();
    void fileIsClosedAfterRead();
    void bigFileReadsWhole();
};

void TestTableScale::roundTripAfterReorderAndEdit_data() {
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<TextEncoding>("savedAs");
    QTest::newRow("Windows-1252, edit that fits")
        << TextEncoding::Windows1252 << u"Œuvre née à Zürich — 5 €"_s << TextEncoding::Windows1252;
    QTest::newRow("Windows-1252, edit that needs UTF-8")
        << TextEncoding::Windows1252 << u"東京 Ærø"_s << TextEncoding::Utf8WithBom;
    QTest::newRow("UTF-8") << TextEncoding::Utf8 << u"東京 Ærø"_s << TextEncoding::Utf8;
    QTest::newRow("UTF-8 with a mark")
        << TextEncoding::Utf8WithBom << u"plain"_s << TextEncoding::Utf8WithBom;
}

void TestTableScale::roundTripAfterReorderAndEdit() {
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, edit);
    QFETCH(TextEncoding, savedAs);
    benchdata::TableShape shape;
    shape.entries = scaleEntries;
    shape.encoding = encoding;
    const QByteArray original = benchdata::tableBytes(shape);
    QTemporaryDir dir;
    Table table;
    const velmora::FileResult opened = readThroughFile(dir, original, table);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    QCOMPARE(table.columnCount(), shape.columns);
    QCOMPARE(table.entryCount(), scaleEntries);
    QCOMPARE(table.encoding(), encoding);
    const QString readDifference = savedDifference(table, original);
    QVERIFY2(readDifference.isEmpty(), qPrintable(readDifference));

    // What the file must hold afterwards, from its own lines, decoded and encoded anew.
    const qsizetype mark = encoding == TextEncoding::Utf8WithBom ? 3 : 0;
    QList<QByteArray> lines = original.sliced(mark).split('\n');
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), scaleEntries + 1);
    auto fieldsOf = [&](qsizetype line) {
        QByteArray bytes = lines[line];
        bytes.chop(1); // the CR before the LF split at
        return textencoding::decode(bytes, encoding).split(u'\t');
    };
    // A reorder that sends every entry somewhere else, then two edits, one of them
    // on an entry that came from the far half of the file.
    EntryOrder order(static_cast<size_t>(scaleEntries));
    for (qsizetype i = 0; i < scaleEntries; ++i)
        order[size_t(i)] = (i * 7919 + 13) % scaleEntries;
    table.reorder(order);
    QCOMPARE(table.fields(0), fieldsOf(order[0] + 1));
    QCOMPARE(table.fields(scaleEntries - 1), fieldsOf(order[size_t(scaleEntries - 1)] + 1));
    const qsizetype editedRow = 4321;
    table.setText(editedRow, 3, edit);
    table.setText(scaleEntries - 1, 0, edit);

    QByteArray expected;
    if (savedAs == TextEncoding::Utf8WithBom)
        expected.append(textencoding::utf8Bom, 3);
    QStringList header = fieldsOf(0);
    expected +=
        textencoding::encode(header.join(u'\t'),
                             savedAs == TextEncoding::Utf8WithBom ? TextEncoding::Utf8 : savedAs) +
        "\r\n";
    for (qsizetype row = 0; row < scaleEntries; ++row) {
        QStringList fields = fieldsOf(order[size_t(row)] + 1);
        if (row == editedRow)
            fields[3] = edit;
        if (row == scaleEntries - 1)
            fields[0] = edit;
        expected += textencoding::encode(fields.join(u'\t'), savedAs == TextEncoding::Utf8WithBom
                                                                 ? TextEncoding::Utf8
                                                                 : savedAs) +
                    "\r\n";
    }

    const QString savedPath = dir.filePath(u"saved.vmd"_s);
    const velmora::FileResult saved = tablefile::save(table, savedPath);
    QVERIFY2(saved.ok, qPrintable(saved.error));
    const QByteArray savedBytes = fileBytes(savedPath);
    const QString fileDifference = firstDifference(savedBytes, expected);
    QVERIFY2(fileDifference.isEmpty(), qPrintable(fileDifference));

    Table reopened;
    const velmora::FileResult again = tablefile::read(savedPath, reopened);
    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(reopened.entryCount(), scaleEntries);
    QCOMPARE(reopened.text(editedRow, 3), edit);
    QCOMPARE(reopened.text(scaleEntries - 1, 0), edit);
    QCOMPARE(reopened.fields(editedRow + 1), table.fields(editedRow + 1));
    const QString reopenedDifference = savedDifference(reopened, expected);
    QVERIFY2(reopenedDifference.isEmpty(), qPrintable(reopenedDifference));
}

void TestTableScale::piecesByPlaceKeepEntryOrder_data() {
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<qsizetype>("chunk");
    QTest::addColumn<qsizetype>("placedChunk");
    QTest::addColumn<qsizetype>("placedShare");
    // The table's file form is some 1.3 MB.
    QTest::newRow("many pieces, on the helper threads")
        << TextEncoding::Windows1252 << qsizetype(16 << 10) << qsizetype(64 << 10) << qsizetype(8);
    QTest::newRow("UTF-8, many pieces")
        << TextEncoding::Utf8 << qsizetype(16 << 10) << qsizetype(64 << 10) << qsizetype(8);
    QTest::newRow("two pieces, on this thread alone")
        << TextEncoding::Windows1252 << qsizetype(64 << 10) << qsizetype(1 << 20) << qsizetype(2);
    QTest::newRow("pieces of a few lines, written in smaller steps")
        << TextEncoding::Utf8 << qsizetype(100) << qsizetype(200) << qsizetype(2);
    QTest::newRow("too small a share: in entry order")
        << TextEncoding::Utf8 << qsizetype(64 << 10) << qsizetype(1 << 20) << qsizetype(1 << 20);
}

// Lines made where their bytes lie go where their entries' bounds put them, then close
// up: every line must come out whole, in entry order, whatever its form (fewer fields
// than columns, texts that shrink to Windows-1252, edited ones stored apart).
void TestTableScale::piecesByPlaceKeepEntryOrder() {
    QFETCH(TextEncoding, encoding);
    QFETCH(qsizetype, chunk);
    QFETCH(qsizetype, placedChunk);
    QFETCH(qsizetype, placedShare);
    constexpr int columns = 4;
    constexpr qsizetype entries = 30000;
    Table table;
    table.setEncoding(encoding);
    for (int c = 0; c < columns; ++c)
        table.addColumn(u"C%1"_s.arg(c));
    for (qsizetype i = 0; i < entries; ++i) {
        QStringList fields{u"entry %1"_s.arg(i), u"caf\u00e9 \u20ac%1"_s.arg(i * 7)};
        if (i % 3 != 0)
            fields << u"na\u00efve"_s << QString::number(i % 97);
        table.addEntry(fields);
    }
    EntryOrder order(static_cast<size_t>(entries));
    for (qsizetype i = 0; i < entries; ++i)
        order[size_t(i)] = (i * 7919 + 13) % entries;
    table.reorder(order);
    table.setText(17, 3, u"\u00e9dit\u00e9"_s);
    table.setText(entries - 1, 0, u"last"_s);

    QByteArray expected = textencoding::encode(u"C0\tC1\tC2\tC3\t"_s, encoding) + "\r\n";
    for (qsizetype row = 0; row < entries; ++row) {
        const QStringList fields = table.fields(row);
        QString line;
        for (int c = 0; c < columns; ++c)
            line += (c < fields.size() ? fields[c] : QString()) + u'\t';
        expected += textencoding::encode(line, encoding) + "\r\n";
    }
    const QString difference = firstDifference(
        tablefile::parts::bytesInPieces(table, {chunk, placedChunk, placedShare}), expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestTableScale::readerAgreesWithPlainLines_data() {
    QTest::addColumn<QByteArray>("line"); // a body line, repeated; the file's line end follows
    QTest::addColumn<QByteArray>("eol");
    QTest::addColumn<QByteArray>("middle"); // put where the file's middle falls
    QTest::newRow("CR LF, plain lines") << "alpha\tbeta\t"_ba
                                        << "\r\n"_ba
                                        << "x\t\r\n"_ba;
    QTest::newRow("CR LF, blank lines at the middle") << "alpha\tbeta\t"_ba
                                                      << "\r\n"_ba
                                                      << "\r\n\r\n\r\n"_ba;
    QTest::newRow("CR alone") << "alpha\tbeta\t"_ba
                              << "\r"_ba
                              << "\r\r"_ba;
    QTest::newRow("LF line ends") << "alpha\tbeta\t"_ba
                                  << "\n"_ba
                                  << "\n\n"_ba;
    QTest::newRow("LF inside CR LF lines") << "al\npha\tbeta\t"_ba
                                           << "\r\n"_ba
                                           << "\n\n\r\n\n"_ba;
    QTest::newRow("Windows-1252, few accents") << "caf\xe9\tbeta gamma delta epsilon zeta\t"_ba
                                               << "\r\n"_ba
                                               << "\x80\x85\r\n"_ba;
    QTest::newRow("Windows-1252, mostly accents") << "\xe9\xe8\x80\x93\xe0\t\xf1\x8a\x9c\t"_ba
                                                  << "\r\n"_ba
                                                  << "\r\n\xe9\r\n"_ba;
    QTest::newRow("UTF-8") << "caf\xc3\xa9\t\xe2\x82\xac 5\t"_ba
                           << "\r\n"_ba
                           << "\xc3\xb1\r\n"_ba;
    // One half is valid UTF-8 and the other not: the whole file is Windows-1252.
    QTest::newRow("UTF-8, a Windows-1252 byte at the middle") << "caf\xc3\xa9\t\xe2\x82\xac 5\t"_ba
                                                              << "\r\n"_ba
                                                              << "\xe9\r\n"_ba;
    QTest::newRow("UTF-8 with a mark") << "caf\xc3\xa9\t5\t"_ba
                                       << "\r\n"_ba
                                       << "\r\n\r\n"_ba;
}

void TestTableScale::readerAgreesWithPlainLines() {
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, eol);
    QFETCH(QByteArray, middle);
    const bool marked = QByteArrayView(QTest::currentDataTag()).endsWith("mark");
    // Large enough for the reader to split the work in two at its middle; `middle`
    // goes where the file's middle byte is each of its bytes in turn, and the byte
    // just before and after it.
    QByteArray plain = marked ? QByteArray(textencoding::utf8Bom) : QByteArray();
    plain += "Head\tB\t" + eol;
    while (plain.size() < (5 << 18))
        plain += line + eol;
    plain.chop(eol.size()); // the last line lacks its line end
    for (qsizetype shift = -1; shift <= middle.size(); ++shift) {
        QByteArray bytes = plain;
        bytes.insert((plain.size() + middle.size()) / 2 - shift, middle);

        Table table;
        tablefile::parse(bytes, table);
        // Line breaks are ASCII, so decoding the whole file first changes no line.
        const TextEncoding encoding = textencoding::detect(bytes);
        const QList<QByteArray> lines = plainLines(textencoding::decode(bytes, encoding).toUtf8());
        QCOMPARE(table.columnCount(), 2);
        QCOMPARE(table.entryCount(), lines.size() - 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (table.rawLine(i - 1) != lines[i]) {
                QFAIL(qPrintable(
                    u"shift %1, entry %2: got \"%3\", want \"%4\""_s.arg(shift).arg(i - 1).arg(
                        QString::fromUtf8(table.rawLine(i - 1)), QString::fromUtf8(lines[i]))));
            }
        }
    }
}

void TestTableScale::failedReadKeepsCompleteLines_data() {
    QTest::addColumn<double>("failAt"); // as a share of the file
    QTest::newRow("inside the header") << 0.00001;
    QTest::newRow("early") << 0.1;
    QTest::newRow("past the middle") << 0.7;
    QTest::newRow("at the last byte") << 0.999999;
}

void TestTableScale::failedReadKeepsCompleteLines() {
    QFETCH(double, failAt);
    benchdata::TableShape shape;
    shape.entries = scaleEntries;
    const QByteArray bytes = benchdata::tableBytes(shape);
    const qint64 failByte = qint64(double(bytes.size()) * failAt);
    FailingDevice device(bytes, failByte);
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));

    Table table = [] {
        Table old;
        tablefile::parse("Old\t\r\nentry\t\r\n"_ba, old);
        return old;
    }();
    const QString path = u"/media/disk/large.vmd"_s;
    const velmora::FileResult result = tablefile::read(device, path, table);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.startsWith(u"Device I/O error"_s), qPrintable(result.error));
    QVERIFY2(result.error.contains(QDir::toNativeSeparators(path)), qPrintable(result.error));

    // Exactly the lines that were complete when the read failed.
    const QByteArray read = bytes.first(failByte);
    const qsizetype lastEnd = read.lastIndexOf('\n');
    const QList<QByteArray> lines = plainLines(read.first(lastEnd + 1));
    QCOMPARE(table.columnCount(), lines.isEmpty() ? 0 : shape.columns);
    QCOMPARE(table.entryCount(), std::max<qsizetype>(0, lines.size() - 1));
    if (table.entryCount() > 0) {
        QCOMPARE(table.rawLine(table.entryCount() - 1).toByteArray(),
                 textencoding::decode(lines.last(), TextEncoding::Windows1252).toUtf8());
        QVERIFY(savedDifference(table, read.first(lastEnd + 1)).isEmpty());
    }
}

void TestTableScale::fileIsClosedAfterRead() {
#ifndef Q_OS_LINUX
    QSKIP("Open files are counted through /proc");
#else
    QTemporaryDir dir;
    const QString path = dir.filePath(u"t.vmd"_s);
    benchdata::TableShape shape;
    shape.entries = 50000;
    QVERIFY(writeBytes(path, benchdata::tableBytes(shape)));
    auto openCount = [&] {
        int count = 0;
        const QDir fds(u"/proc/self/fd"_s);
        for (const QFileInfo &fd : fds.entryInfoList(QDir::NoDotAndDotDot | QDir::System))
            count += fd.symLinkTarget() == QFileInfo(path).canonicalFilePath();
        return count;
    };
    Table table;
    QVERIFY(tablefile::read(path, table).ok);
    QCOMPARE(table.entryCount(), shape.entries);
    QCOMPARE(openCount(), 0);
    QVERIFY(tablefile::save(table, path).ok);
    QCOMPARE(openCount(), 0);
#endif
}

// A file big enough that a second thread gives the block its memory from the back
// while the front is read: every byte arrives, in its place, at either end.
void TestTableScale::bigFileReadsWhole() {
    QByteArray original;
    constexpr qsizetype bytes = qsizetype(80) << 20;
    original.reserve(bytes + 64);
    for (qsizetype line = 0; original.size() < bytes; ++line)
        original += QByteArray::number(line) + "\tentry " + QByteArray::number(line * 7) + "\t\r\n";
    QTemporaryDir dir;
    Table table;
    const velmora::FileResult opened = readThroughFile(dir, original, table);
    QVERIFY2(opened.ok, qPrintable(opened.error));
    // The first line names the columns.
    QCOMPARE(table.rawLine(0), QByteArrayView("1\tentry 7\t"));
    const qsizetype last = table.entryCount();
    QCOMPARE(table.rawLine(last - 1), QByteArrayView(QByteArray::number(last) + "\tentry " +
                                                     QByteArray::number(last * 7) + "\t"));
    const QString difference = savedDifference(table, original);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

QTEST_APPLESS_MAIN(TestTableScale)
#include "tst_tablescale.moc"
