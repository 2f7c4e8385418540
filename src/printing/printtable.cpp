/*
 * Sends a table to a printer, a PDF file or a preview, all drawn by the same page painter. Direct
 * printing asks about a long job first, then tries the printer, and falls back to an offered PDF
 * when there is no printer or it fails. The preview asks the same question but has no PDF
 * fallback. The table and the list of shown entries are passed along without being copied, so both
 * must outlive the whole call, dialogs included; a null list means all entries.
 */
#include "printtable.h"

#include "settings/fixedtexts.h"
#include "tablepages.h"

#include <QFileInfo>
#include <QLocale>
#include <QPageLayout>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// The resolution pages are laid out at, for the printer and the PDF alike.
constexpr int pdfResolution = 1200;

// Any existing suffix is kept, so "table.txt" stays as it is, while "table" gets the PDF suffix.
QString withPdfSuffix(const QString &path) {
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    return path + u'.' + fixedtexts::pdfSuffix.toString();
}

// Without a printer: the local paper size, portrait, half-inch margins.
QPageLayout defaultPageLayout() {
    const bool letter = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    constexpr qreal halfInch = 36.0; // points
    return QPageLayout(QPageSize(letter ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(halfInch, halfInch, halfInch, halfInch));
}

} // namespace

FileResult saveTablePdf(const Table &table, const QString &path, const QPageLayout &layout,
                        const std::vector<qsizetype> *shown) {
    // Output goes to a temporary file until the commit, so a failure on the way leaves an existing
    // file at this path untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return FileResult::failure(file.errorString());
    bool painted = false;
    {
        // The writer writes through the file, so this block ends its life before the file is
        // committed or cancelled.
        QPdfWriter writer(&file);
        writer.setResolution(pdfResolution);
        writer.setCreator(fixedtexts::programTitle.toString());
        writer.setPageLayout(layout);
        painted = paintTablePages(table, writer, shown);
    }
    if (!painted) {
        file.cancelWriting();
        return FileResult::failure(file.errorString());
    }
    if (!file.commit())
        return FileResult::failure(file.errorString());
    return FileResult::success();
}

bool printTableOrOfferPdf(const Table &table, QPrinter *printer, Prompts &prompts,
                          const std::vector<qsizetype> *shown) {
    // The state is checked after painting because a printer can fail or be aborted although the
    // painter finished normally. A null printer skips straight to the offer.
    if (printer && paintTablePages(table, *printer, shown) &&
        printer->printerState() != QPrinter::Error && printer->printerState() != QPrinter::Aborted)
        return true;

    const QString reason =
        (printer ? fixedtexts::printerFailed : fixedtexts::printerUnavailable).toString();
    const int answer =
        prompts.messageBox(reason + u"\n\n"_s + fixedtexts::offerPdf.toString(),
                           msgbox::confirmation, fixedtexts::programTitle.toString());
    if (answer != msgbox::resultYes)
        return false;
    const QString chosen =
        prompts.saveFileName(fixedtexts::pdfSaveTitle.toString(),
                             QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                             {fixedtexts::pdfFileFilter.toString()});
    if (chosen.isEmpty())
        return false;

    // Taking over the printer's layout keeps the paper size, orientation and margins the user
    // would have had on paper.
    const QPageLayout layout = printer ? printer->pageLayout() : defaultPageLayout();
    const FileResult saved = saveTablePdf(table, withPdfSuffix(chosen), layout, shown);
    if (saved)
        return true;
    prompts.messageBox(fixedtexts::pdfWriteFailed.toString() + u'\n' + saved.error, msgbox::failure,
                       fixedtexts::programTitle.toString());
    return false;
}

bool confirmPageCount(qsizetype pages, Prompts &prompts, const StringTable &strings) {
    // 100 pages go ahead silently; 101 bring up the question.
    if (pages <= pagesWithoutAsking)
        return true;
    // A large table runs to thousands of pages: printing them is worth a question.
    const QString question = strings.text(key::printpages_msgbox).arg(QLocale().toString(pages));
    return prompts.messageBox(question, msgbox::confirmation) == msgbox::resultYes;
}

void printTableView(TableView &listView, Prompts &prompts, const StringTable &strings) {
    if (!listView.tableModel())
        return;
    // A filter prints the entries it shows.
    const Table &table = listView.tableModel()->table();
    const std::vector<qsizetype> *shown = listView.tableModel()->shownEntries();
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    // With no default printer the page count question is skipped, and the PDF offer is the one
    // question asked before the file dialog.
    if (info.isNull()) {
        printTableOrOfferPdf(table, nullptr, prompts, shown);
        return;
    }
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(fixedtexts::programTitle.toString());
    // The count depends on the device's font metrics and page size, so the printer has to be set
    // up before the question can be put.
    if (!confirmPageCount(tablePageCount(table, printer, shown), prompts, strings))
        return;
    // The result can be dropped: by now the user has been told of a failure or has declined the
    // PDF.
    printTableOrOfferPdf(table, &printer, prompts, shown);
}

void previewTablePrint(TableView &listView, Prompts &prompts, const StringTable &strings) {
    if (!listView.tableModel())
        return;
    const Table &table = listView.tableModel()->table();
    const std::vector<qsizetype> *shown = listView.tableModel()->shownEntries();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(fixedtexts::programTitle.toString());
    // The preview draws every page before it shows one.
    if (!confirmPageCount(tablePageCount(table, printer, shown), prompts, strings))
        return;
    QPrintPreviewDialog dialog(&printer, listView.window());
    // The dialog requests painting again when its page settings change, and each request draws
    // from the table anew. Capturing by reference works because exec blocks, keeping these locals
    // alive while the dialog is open.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&](QPrinter *target) { paintTablePages(table, *target, shown); });
    dialog.exec();
}

} // namespace velmora
