#include "printing/printtable.h"
#include "printing/tablepages.h"
#include "scriptedprompts.h"
#include "settings/fixedtexts.h"

#include <QLocale>
#include <QPageLayout>
#include <QPageRanges>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmora;
using namespace Qt::StringLiterals;

namespace {

// A word of a PDF page as pdftotext places it, in points from the top left.
struct Word {
    int page;
    double x;
    double y;
    QString text;
};

// Reads the words of a PDF with pdftotext (poppler-utils), with their boxes.
QList<Word> wordsOf(const QString &pdf) {
    const QString tool = QStandardPaths::findExecutable(u"pdftotext"_s);
    if (tool.isEmpty())
        qFatal("pdftotext (poppler-utils) is needed to read the printed pages");
    QProcess process;
    process.start(tool, {u"-bbox"_s, pdf, u"-"_s});
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qFatal("pdftotext failed");
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression tag(
        uR"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="[\d.]+" yMax="[\d.]+">([^<]*)</word>)re"_s);
    QList<Word> words;
    int page = -1;
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith(u"<page"_s)) {
            ++page;
            continue;
        }
        words.append({page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3)});
    }
    return words;
}

const Word *find(const QList<Word> &words, const QString &text) {
    for (const Word &w : words) {
        if (w.text == text)
            return &w;
    }
    return nullptr;
}

// 6.25 inches wide with one-inch side margins leaves 4.25 inches, 6120 twips or
// 306 points, to print on.
constexpr double leftMargin = 72.0;
QPageLayout testLayout() {
    return QPageLayout(QPageSize(QSizeF(450, 648), QPageSize::Point), QPageLayout::Portrait,
                       QMarginsF(leftMargin, 36, 72, 36));
}

// A printer that writes its pages into a PDF file.
std::unique_ptr<QPrinter> pdfPrinter(const QString &file) {
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    return printer;
}

void fill(Table &table, int entries) {
    table.addColumn(u"Name"_s, 100);
    table.addColumn(u"Town"_s, 300);
    for (int i = 0; i < entries; ++i)
        table.addEntry({u"Name%1"_s.arg(i), u"Town%1"_s.arg(i)});
}

} // namespace

class TestPrintPdf : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The printed page: titles and entries at their proportional x positions,
    // one line below the other, in the table's order.
    void pagePositions() {
        Table table;
        fill(table, 3);
        table.addEntry({u"Solo"_s}); // no sub-item: nothing in the second column
        const QString pdf = m_dir.filePath(u"positions.pdf"_s);
        const FileResult saved = saveTablePdf(table, pdf, testLayout());
        QVERIFY2(saved, qPrintable(saved.error));

        const QList<Word> words = wordsOf(pdf);
        const double secondColumn = leftMargin + 306.0 / 4; // a quarter of the width
        for (const QString &text : {u"Name"_s, u"Name0"_s, u"Name2"_s, u"Solo"_s}) {
            const Word *w = find(words, text);
            QVERIFY2(w, qPrintable(text));
            QVERIFY2(qAbs(w->x - leftMargin) < 0.5, qPrintable(u"%1 at %2"_s.arg(text).arg(w->x)));
        }
        for (const QString &text : {u"Town"_s, u"Town0"_s, u"Town2"_s}) {
            const Word *w = find(words, text);
            QVERIFY2(w, qPrintable(text));
            QVERIFY2(qAbs(w->x - secondColumn) < 0.5,
                     qPrintable(u"%1 at %2"_s.arg(text).arg(w->x)));
        }
        QCOMPARE(words.size(), 9);

        // Each entry a line below the one before, the titles two lines above the first.
        const double line = find(words, u"Name1"_s)->y - find(words, u"Name0"_s)->y;
        QVERIFY(line > 5);
        QCOMPARE(find(words, u"Town1"_s)->y, find(words, u"Name1"_s)->y);
        QVERIFY(qAbs(find(words, u"Name2"_s)->y - find(words, u"Name1"_s)->y - line) < 0.5);
        QVERIFY(qAbs(find(words, u"Name0"_s)->y - find(words, u"Name"_s)->y - 2 * line) < 0.5);
        QVERIFY(qAbs(find(words, u"Name"_s)->y - 36 - line) < line);
    }

    // Rows that reach the bottom go on on a new page, without the titles again.
    void longTableGoesOnToNewPages() {
        Table table;
        fill(table, 120);
        const QString pdf = m_dir.filePath(u"long.pdf"_s);
        QVERIFY(saveTablePdf(table, pdf, testLayout()).ok);
        const QList<Word> words = wordsOf(pdf);
        QVERIFY(words.last().page >= 2);
        QCOMPARE(words.size(), 2 + 2 * 120);
        int titles = 0;
        for (const Word &w : words)
            titles += w.text == u"Name"_s ? 1 : 0;
        QCOMPARE(titles, 1);
        const Word *last = find(words, u"Town119"_s);
        QVERIFY(last);
        QCOMPARE(last->page, words.last().page);
        // Every entry is on the page, in order, and none below the bottom margin.
        int previousPage = 0;
        double previousY = 0;
        for (int i = 0; i < 120; ++i) {
            const Word *w = find(words, u"Name%1"_s.arg(i));
            QVERIFY(w);
            QVERIFY(w->y < 648 - 36);
            QVERIFY(w->page > previousPage || w->y > previousY);
            previousPage = w->page;
            previousY = w->y;
        }
    }

    // Without a printer the user is told once and may save the same pages as a PDF.
    void noPrinterOffersPdf_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("chosenName");
        QTest::addColumn<QString>("writtenName");

        QTest::newRow("yes, a name without suffix gets .pdf")
            << msgbox::resultYes << u"table"_s << u"table.pdf"_s;
        QTest::newRow("yes, a name with its suffix")
            << msgbox::resultYes << u"copy.pdf"_s << u"copy.pdf"_s;
        QTest::newRow("no: nothing written") << msgbox::resultNo << QString() << QString();
        QTest::newRow("yes, then cancelled") << msgbox::resultYes << QString() << QString();
    }
    void noPrinterOffersPdf() {
        QFETCH(int, answer);
        QFETCH(QString, chosenName);
        QFETCH(QString, writtenName);
        QTemporaryDir dir;
        Table table;
        fill(table, 2);
        ScriptedPrompts prompts;
        prompts.messageAnswers = {answer};
        prompts.fileAnswers = {chosenName.isEmpty() ? QString() : dir.filePath(chosenName)};

        const bool saved = printTableOrOfferPdf(table, nullptr, prompts);

        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].flags, msgbox::confirmation);
        QCOMPARE(messages[0].title, fixedtexts::programTitle.toString());
        QVERIFY(messages[0].text.startsWith(fixedtexts::printerUnavailable.toString()));
        QVERIFY(messages[0].text.contains(fixedtexts::offerPdf.toString()));
        QCOMPARE(saved, !writtenName.isEmpty());
        QCOMPARE(prompts.asked.size(), answer == msgbox::resultYes ? 2 : 1);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 writtenName.isEmpty() ? QStringList() : QStringList{writtenName});
        if (!writtenName.isEmpty())
            QVERIFY(find(wordsOf(dir.filePath(writtenName)), u"Town1"_s));
    }

    // A printer that fails says why in the same one message, and the PDF path works.
    void printerErrorOffersPdf() {
        Table table;
        fill(table, 1);
        const auto broken = pdfPrinter(m_dir.filePath(u"no/such/folder/out.pdf"_s));
        ScriptedPrompts prompts;
        prompts.messageAnswers = {msgbox::resultYes};
        prompts.fileAnswers = {m_dir.filePath(u"instead.pdf"_s)};

        QVERIFY(printTableOrOfferPdf(table, broken.get(), prompts));
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY(prompts.messages()[0].text.startsWith(fixedtexts::printerFailed.toString()));
        QVERIFY(find(wordsOf(m_dir.filePath(u"instead.pdf"_s)), u"Name0"_s));
    }

    // A PDF that cannot be written is reported.
    void unwritablePdfIsReported() {
        Table table;
        fill(table, 1);
        ScriptedPrompts prompts;
        prompts.messageAnswers = {msgbox::resultYes};
        prompts.fileAnswers = {m_dir.filePath(u"missing/folder/out.pdf"_s)};
        QVERIFY(!printTableOrOfferPdf(table, nullptr, prompts));
        const auto messages = prompts.messages();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[1].flags, msgbox::failure);
        QVERIFY(messages[1].text.startsWith(fixedtexts::pdfWriteFailed.toString()));
    }

    // The count told before printing is the number of pages printed; a page range
    // prints just those pages.
    void pageCountAndRange() {
        Table table;
        fill(table, 150);
        const QString whole = m_dir.filePath(u"whole.pdf"_s);
        const QString part = m_dir.filePath(u"part.pdf"_s);
        qsizetype counted = 0;
        {
            QPdfWriter writer(whole);
            writer.setPageLayout(testLayout());
            counted = tablePageCount(table, writer);
            QVERIFY(paintTablePages(table, writer));
        }
        QVERIFY(counted >= 3);
        QList<Word> words = wordsOf(whole);
        QCOMPARE(words.last().page + 1, counted);
        const int secondPageFirst = [&] {
            for (const Word &w : words) {
                if (w.page == 1)
                    return w.text.mid(4).toInt();
            }
            return -1;
        }();
        {
            QPdfWriter writer(part);
            writer.setPageLayout(testLayout());
            QPageRanges ranges;
            ranges.addRange(2, 3);
            writer.setPageRanges(ranges);
            QVERIFY(paintTablePages(table, writer));
        }
        words = wordsOf(part);
        QCOMPARE(words.last().page + 1, 2);
        QVERIFY(!find(words, u"Name0"_s)); // page 1 is left out
        QCOMPARE(words.first().page, 0);
        QCOMPARE(words.first().text, u"Name%1"_s.arg(secondPageFirst));
    }

    // A job of more than a hundred pages asks first, with the number of pages.
    void longJobsAskFirst_data() {
        QTest::addColumn<qsizetype>("pages");
        QTest::addColumn<int>("answer"); // 0: nothing asked
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("a hundred pages") << qsizetype(100) << 0 << true;
        QTest::newRow("one more, yes") << qsizetype(101) << msgbox::resultYes << true;
        QTest::newRow("thousands, no") << qsizetype(13000) << msgbox::resultNo << false;
    }
    void longJobsAskFirst() {
        QFETCH(qsizetype, pages);
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QTemporaryDir folder;
        ScriptedPrompts prompts;
        if (answer)
            prompts.messageAnswers = {answer};
        const StringTable strings(folder.path(), u"English"_s);
        QCOMPARE(confirmPageCount(pages, prompts, strings), goesOn);
        QCOMPARE(prompts.asked.size(), answer ? 1 : 0);
        if (answer) {
            QCOMPARE(prompts.asked[0].flags, msgbox::confirmation);
            QCOMPARE(prompts.asked[0].text, u"Print %1 pages?"_s.arg(QLocale().toString(pages)));
        }
    }

    // A working printer takes the pages and nothing is asked.
    void printerTakesThePages() {
        Table table;
        fill(table, 2);
        const auto printer = pdfPrinter(m_dir.filePath(u"printer.pdf"_s));
        ScriptedPrompts prompts;
        QVERIFY(printTableOrOfferPdf(table, printer.get(), prompts));
        QVERIFY(prompts.asked.isEmpty());
        const QList<Word> words = wordsOf(m_dir.filePath(u"printer.pdf"_s));
        QVERIFY(find(words, u"Town1"_s));
        QCOMPARE(find(words, u"Town1"_s)->x - find(words, u"Name1"_s)->x,
                 find(words, u"Town"_s)->x - find(words, u"Name"_s)->x);
    }
};

QTEST_MAIN(TestPrintPdf)
#include "tst_printpdf.moc"
