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
    // The kinds the sorts are measured on, in a layout of their own:
    UniqueText,   // Windows-1252 words and letters, mostly unique
    ForeignText,  // Cyrillic, Greek, CJK, Hangul or emoji, mostly unique (UTF-8 only)
    LocaleMoment, // date and time as en_US writes them ("9/17/2003 8:50 PM"), mostly unique
    LocaleDate,   // date as en_US writes them ("9/17/1952"), 73,000 distinct
    SharedPrefix, // 200 to 260 characters, the first 150 shared with many others
};

// The shape of a generated table; the same shape always gives the same bytes.
struct TableShape {
    qsizetype entries = 1000000;
    int columns = 10;
    TextEncoding encoding = TextEncoding::Windows1252;
    quint64 seed = 20240601;
    // The columns the sorts are measured on, repeating: UniqueText, ForeignText,
    // LocaleMoment, LocaleDate, SharedPrefix, Integer. The file is then UTF-8.
    bool sortKinds = false;
};

// The kinds repeat every ten columns, in the order of the enum.
Kind columnKind(int column);
Kind columnKind(const TableShape &shape, int column);

// Writes the table file of `shape` to `device`, a few megabytes at a time, with a
// header of column titles and CR LF line ends. False when the device fails.
bool writeTable(const TableShape &shape, QIODevice &device);

// The whole file in memory, for tests.
QByteArray tableBytes(const TableShape &shape);

} // namespace velmora::benchdata
