#pragma once

#include "table/table.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

#include <vector>

namespace velmora {

// The two forms in which entries go on the clipboard for spreadsheets to read:
// tab-separated text and an HTML table, both UTF-8. One line (one table row) per
// entry, its fields in column order: a field the entry lacks is empty, one beyond the
// last column is left out, as on screen.
//
// Fields never hold a TAB or line break, so the text needs no quoting, except for a
// field that starts with a double quote: that one is quoted (its quotes doubled), so
// that a spreadsheet, or Paste, reads it back as written rather than as a quote.
struct ClipboardForms {
    QByteArray text;
    QByteArray html;

    // `entries`: positions in the table, in the order to copy. With `withTitles` the
    // column titles come first (a title line; a header row of the HTML table).
    // `lineEnd` ends every line of the text, the last one too.
    static ClipboardForms build(const Table &table, const std::vector<qsizetype> &entries,
                                bool withTitles, QByteArrayView lineEnd);

    // What spreadsheets of this platform end clipboard lines with: LibreOffice Calc and
    // Gnumeric write LF on Linux, CR LF on Windows.
    static QByteArrayView platformLineEnd();
};

// The rows of text taken from the clipboard: tab-separated as spreadsheets copy it
// (LibreOffice Calc quotes a cell holding a line break, TAB or quote), or CSV with the
// separator found from its first lines; one line end at the end makes no empty row.
// Fields are as written; the table turns a TAB or line break in one into a blank.
struct PastedRows {
    std::vector<QStringList> rows;
    int widest = 0; // the most fields a row has

    // A TAB anywhere makes the text tab-separated: spreadsheets copy cells that way,
    // and the comma or semicolon inside their texts must not split them. So does
    // `cells`: the clipboard held the same cells as a table too (HTML, as spreadsheets
    // and our own Copy put it), which makes one cell or one column TAB-separated text.
    static PastedRows fromText(QByteArrayView utf8, bool cells = false);
};

} // namespace velmora
