#pragma once

#include "fileresult.h"
#include "table.h"
#include "tablefile.h"

#include <QIODevice>
#include <QString>
#include <QStringView>

#include <array>

namespace velmora {

// Delimited text files (CSV): records of fields separated by a comma, semicolon, TAB
// or pipe, with RFC 4180 quoting. The first record holds the column titles. A table
// read from one keeps its separator, encoding and line ends, and saves back the same.
namespace csvfile {

// The suffixes of files opened as delimited text; a save as CSV uses the first.
inline constexpr std::array<QStringView, 3> suffixes = {u"csv", u"tsv", u"txt"};

// Whether the file's suffix makes it a delimited text: .csv, .tsv or .txt.
bool isCsvPath(const QString &path);

// Gives `table` the delimited form of the file at `path` (separator, encoding, line
// ends), so that it saves back as that file was written; commas where the file cannot
// be read. For a table that comes to a CSV file by another way than a read of it (a
// restored recovery copy).
void takeFormatOf(const QString &path, Table &table);

// Parses a whole file's bytes into `table` (emptied first); the encoding rules of
// table files apply. A record wider than the titles adds columns titled by their
// position; a shorter one leaves the rest empty. A TAB or line break in a field
// becomes a blank. Faults are read on as written and noted in the result. Past a
// limit the table stays empty and the failure gives the reason.
FileResult parse(QByteArray bytes, Table &table, const tablefile::ParseLimits &limits = {});

// Reads the file at `path` as tablefile::read does; a result that succeeds carries
// the faults the text had.
FileResult read(const QString &path, Table &table, const tablefile::Progress &progress = {});

// Writes the table as delimited text with its separator (a comma when it has none),
// encoding and line ends. A field is quoted only when it holds the separator or a
// quote; in the title line, and in a table of one column, also when it holds one of
// the other separators, so that the file reads back with the same one.
FileResult write(const Table &table, QIODevice &device);
QByteArray toBytes(const Table &table);
// Saves as tablefile::save does, in delimited form.
FileResult save(const Table &table, const QString &path, const tablefile::Progress &progress = {},
                const tablefile::SaveDeviceWrapper &wrap = {});

} // namespace csvfile

// Reads `path` as a delimited text when its suffix says so, else as a table file.
FileResult readTableFile(const QString &path, Table &table,
                         const tablefile::Progress &progress = {});
// Saves the table in the form it has: delimited text when it has a separator.
FileResult saveTableFile(const Table &table, const QString &path,
                         const tablefile::Progress &progress = {},
                         const tablefile::SaveDeviceWrapper &wrap = {});

} // namespace velmora
