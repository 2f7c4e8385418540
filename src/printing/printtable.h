#pragma once

#include "platform/prompts.h"
#include "settings/stringtable.h"
#include "table/fileresult.h"
#include "table/tableview.h"

class QPageLayout;
class QPrinter;

namespace velmora {

// Prints the table of the view on the default printer as a ruled list, without a
// dialog. Without a printer, or on a printer error, says so once and offers to
// save the same pages as a PDF file. A job of many pages asks first.
void printTableView(TableView &listView, Prompts &prompts, const StringTable &strings);

// Qt's print preview of the same pages, with the choice of printer and page range.
void previewTablePrint(TableView &listView, Prompts &prompts, const StringTable &strings);

// A job of more pages than this asks before it starts.
inline constexpr qsizetype pagesWithoutAsking = 100;
// Asks "Print N pages?" when `pages` is over pagesWithoutAsking; true to go on.
bool confirmPageCount(qsizetype pages, Prompts &prompts, const StringTable &strings);

// What printTableView does once the printer is chosen: prints on `printer`, or,
// when it is null or fails, tells the user and offers the PDF. Returns true when
// the pages went to the printer or into a PDF file.
bool printTableOrOfferPdf(const Table &table, QPrinter *printer, Prompts &prompts,
                          const std::vector<qsizetype> *shown = nullptr);

// Writes the printed pages into a PDF file, replacing it only once it is complete,
// with the page layout given; a failure says why.
FileResult saveTablePdf(const Table &table, const QString &path, const QPageLayout &layout,
                        const std::vector<qsizetype> *shown = nullptr);

} // namespace velmora
