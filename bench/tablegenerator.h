#pragma once

#include "table/textencoding.h"

#include <QByteArray>
#include <QIODevice>

namespace velmora::benchdata {

// What a column of a generated table holds.
enum class Kind {
    Name,     // first name and surname, many accented
    Words,    // one to three words of mixed case and accents
    Integer,  // whole numbers, some negative
    Decimal,  // numbers with two decimals, some negative
    Date,     // ISO dates
    City,     // place names, many accented
    Code,     // letters, a dash and digits
    Sentence, // a run of words of varying length
    Amount,   // large whole numbers
    Tag,      // a short word, or nothing
};

// The shape of a generated table; the same shape always gives the same bytes.
struct TableShape {
    qsizetype entries = 1000000;
    int columns = 10;
    TextEncoding encoding = TextEncoding::Windows1252;
    quint64 seed = 20240601;
};

// The kinds repeat every ten columns, in the order of the enum.
Kind columnKind(int column);

// Writes the table file of `shape` to `device`, a few megabytes at a time, with a
// header of column titles and CR LF line ends. False when the device fails.
bool writeTable(const TableShape &shape, QIODevice &device);

// The whole file in memory, for tests.
QByteArray tableBytes(const TableShape &shape);

} // namespace velmora::benchdata
