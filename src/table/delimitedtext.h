#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace velmora {

// What kept a delimited text from parsing cleanly. The text is read on as written
// in every case, so that nothing after the fault is lost.
enum class DelimitedProblem {
    None,
    // A quoted field runs to the end of the text: its quote, and every quote after
    // it, is read as a character.
    UnclosedQuote,
    // A quote inside a field that does not start with one, or text after the quote
    // that closes a field: kept as written.
    StrayQuote,
};

// The separators a delimited text may use, in the order ties between them go.
inline constexpr std::array<char, 4> delimitedSeparators = {'\t', ';', ',', '|'};

// The separator a delimited text uses, found from its first lines: ',', ';', '\t' or '|'.
// The one found the same number of times on each of the first lines wins, then the most
// frequent; ties go to TAB, ';', ',' and '|' in that order (a comma is the likeliest to
// turn up inside a field). Separators inside quotes do not count. ',' when none is found.
char detectSeparator(QByteArrayView head);

struct DelimitedRows {
    std::vector<QStringList> rows;
    QString problem;           // empty when the text parsed cleanly (e.g. an unclosed quote)
    qsizetype problemLine = 0; // 1-based line of the problem
    DelimitedProblem kind = DelimitedProblem::None;
};

// Parses UTF-8 text as RFC 4180 records separated by `separator`: quoted fields may hold the
// separator, doubled quotes and line breaks; lines end in CRLF, LF or CR; a last line without
// an end is a record. A blank line is a record of one empty field; a leading byte order mark
// is dropped. Fields are returned as they are.
DelimitedRows parseDelimitedText(QByteArrayView utf8, char separator);

// The English description of a problem, as DelimitedRows::problem holds it.
QString describeDelimitedProblem(DelimitedProblem kind);

} // namespace velmora
