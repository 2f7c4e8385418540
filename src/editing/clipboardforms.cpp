/*
 * Turns entries into clipboard text and HTML, and clipboard text back into rows. On the way out,
 * one walk over a line's TAB-joined fields writes both forms, so they hold the same fields in the
 * same order. On the way in, the separator is settled for the whole text before parsing, so a long
 * text read as two parts on two threads is split alike in both.
 */
#include "clipboardforms.h"

#include "table/delimitedtext.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <thread>

namespace velmora {

namespace {

constexpr QByteArrayView htmlStart =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\">"
    "</head><body><table>\n";
constexpr QByteArrayView htmlEnd = "</table></body></html>\n";

// Only a quote at the start matters: 5" goes out unchanged, while "a" becomes """a""", with each
// inner quote doubled and one more at either end.
void appendTextField(QByteArray &out, QByteArrayView field) {
    if (!field.startsWith('"')) {
        out.append(field);
        return;
    }
    out.append('"');
    for (char c : field) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

void appendHtmlEscaped(QByteArray &out, QByteArrayView field) {
    // The first byte not yet written. Ordinary bytes wait until an entity is due and then go out
    // in one stretch; the append after the loop writes the rest. Going byte by byte cannot cut a
    // UTF-8 character, as the four escaped ones are ASCII.
    qsizetype from = 0;
    for (qsizetype i = 0; i < field.size(); ++i) {
        QByteArrayView entity;
        switch (field[i]) {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            continue;
        }
        out.append(field.sliced(from, i - from));
        out.append(entity);
        from = i + 1;
    }
    out.append(field.sliced(from));
}

// One line of both forms from the fields of `line` (joined by TAB), `columns` of them:
// fields past the line's end are empty, those past the last column left out.
void appendRow(ClipboardForms &forms, QByteArrayView line, int columns, QByteArrayView cell,
               QByteArrayView lineEnd) {
    forms.html.append("<tr>");
    qsizetype start = 0; // -1 once the line has no more fields
    for (int c = 0; c < columns; ++c) {
        QByteArrayView field;
        if (start >= 0) {
            // For the fields a and b in 3 columns, the first TAB is at 1 and start becomes 2; the
            // second search finds none, so b runs to the line's end and start becomes -1; the
            // third field stays empty.
            const void *tab = std::memchr(line.data() + start, '\t', size_t(line.size() - start));
            const qsizetype end = tab ? static_cast<const char *>(tab) - line.data() : line.size();
            field = line.sliced(start, end - start);
            start = tab ? end + 1 : -1;
        }
        if (c > 0)
            forms.text.append('\t');
        appendTextField(forms.text, field);
        forms.html.append('<').append(cell).append('>');
        appendHtmlEscaped(forms.html, field);
        forms.html.append("</").append(cell).append('>');
    }
    forms.text.append(lineEnd);
    forms.html.append("</tr>\n");
}

} // namespace

ClipboardForms ClipboardForms::build(const Table &table, const std::vector<qsizetype> &entries,
                                     bool withTitles, QByteArrayView lineEnd) {
    ClipboardForms forms;
    const int columns = table.columnCount();
    qsizetype bytes = 0;
    for (qsizetype row : entries)
        bytes += table.rawLine(row).size() + columns + lineEnd.size();
    forms.text.reserve(bytes + bytes / 8);
    // Each cell costs 9 characters for its two tags and each row 10 for its own two and the line
    // break; doubling the bytes leaves room for entities. These are estimates, and the arrays
    // still grow when exceeded.
    forms.html.reserve(htmlStart.size() + htmlEnd.size() + 2 * bytes +
                       qsizetype(entries.size()) * (columns * 9 + 10));
    forms.html.append(htmlStart);
    if (withTitles) {
        QStringList titles;
        for (int c = 0; c < columns; ++c)
            titles.append(table.columnTitle(c));
        // Joined by TAB, the titles have the shape of a raw line, so appendRow serves for them
        // too.
        appendRow(forms, titles.join(u'\t').toUtf8(), columns, "th", lineEnd);
    }
    for (qsizetype row : entries)
        appendRow(forms, table.rawLine(row), columns, "td", lineEnd);
    forms.html.append(htmlEnd);
    return forms;
}

PastedRows PastedRows::fromText(QByteArrayView utf8, bool cells) {
    const char separator = cells || utf8.contains('\t') ? '\t' : detectSeparator(utf8);
    PastedRows out;
    // Without quotes every line is one row: a long text parses as two halves at once.
    constexpr qsizetype splitFrom = qsizetype(1) << 20;
    // A quoted field may hold a line break, so a text with any quote is not cut. Without a line
    // break from the midpoint on, indexOf gives -1 and the text is parsed whole.
    const qsizetype middle =
        utf8.size() >= splitFrom && !utf8.contains('"') ? utf8.indexOf('\n', utf8.size() / 2) : -1;
    if (middle < 0) {
        out.rows = parseDelimitedText(utf8, separator).rows;
    } else {
        std::vector<QStringList> second;
        // The worker fills second while this thread fills out.rows; second may be read only after
        // the join.
        std::thread worker(
            [&] { second = parseDelimitedText(utf8.sliced(middle + 1), separator).rows; });
        out.rows = parseDelimitedText(utf8.first(middle + 1), separator).rows;
        worker.join();
        out.rows.insert(out.rows.end(), std::make_move_iterator(second.begin()),
                        std::make_move_iterator(second.end()));
    }
    for (const QStringList &row : out.rows)
        out.widest = std::max(out.widest, int(row.size()));
    return out;
}

QByteArrayView ClipboardForms::platformLineEnd() {
#ifdef Q_OS_WIN
    return "\r\n";
#else
    return "\n";
#endif
}

} // namespace velmora
