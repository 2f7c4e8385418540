#pragma once

#include "table/table.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <span>
#include <vector>

namespace velmora {

// Left edges of the printed columns: each column keeps its share of the total
// width on screen and together they fill the printable width. Widths and the
// printable width are single-precision floats; every printed width is rounded to
// a 16-bit integer, halves to the even one, and the edges are their running sums
// (the first edge is 0). When the widths add up to zero every edge is 0.
std::vector<qint16> columnPositions(std::span<const float> widths, float printableWidth);

// One step of a printed table, in the order it is drawn. Lines are text lines of
// the printer font counted from the top of the page; x is in the printable
// width's unit.
struct PrintItem {
    enum class Kind {
        NewPage, // the following items go on a new page
        Rule,    // a horizontal line across the printable width, at the top of `line`
        Text,    // `text` printed on `line`, starting at `x`
    };
    Kind kind = Kind::Text;
    int line = 0;
    qint16 x = 0;
    QString text;

    friend bool operator==(const PrintItem &, const PrintItem &) = default;
};

// The ruled list a table prints as: an empty line, a rule, the column titles, a
// rule, an empty line, one line per entry, an empty line and a closing rule. Rows
// run on to a new page when they reach the bottom; the titles are not repeated.
// A rule that falls on a page boundary is drawn at the foot of the page above, so
// no page starts with a lone rule, and no page holds only the closing rule.
class PrintPlan {
public:
    // `linesPerPage` below 1 is taken as 1. `shown`, when given, lists the entries to
    // print (positions in the table), as a filter shows them.
    PrintPlan(const Table &table, float printableWidth, int linesPerPage,
              const std::vector<qsizetype> *shown = nullptr);

    const std::vector<qint16> &columnX() const { return m_columnX; }
    qsizetype pageCount() const;

    // Hands every item to `sink` in drawing order. Entry texts are read from the
    // table as they are reached, so a large table is never copied.
    void forEach(const std::function<void(const PrintItem &)> &sink) const;

private:
    qsizetype closingRuleLine() const;
    qsizetype entryCount() const;

    const Table &m_table;
    const std::vector<qsizetype> *m_shown; // null: every entry
    std::vector<qint16> m_columnX;
    int m_linesPerPage;
};

} // namespace velmora
