#pragma once

#include "fileresult.h"
#include "table.h"

#include <QIODevice>
#include <QString>

#include <functional>

namespace velmora {

namespace tablefile {

// Parses a whole table file's bytes into `table` (emptied first). Blank lines hold
// no entry and are skipped. Never fails: any bytes make a table.
void parse(QByteArray bytes, Table &table);

// Reads the file at `path` into `table`, which is emptied before the file is opened.
// On failure the table keeps what was read before it.
FileResult read(const QString &path, Table &table);

// Writes the table in file form to `device`, which must be open for writing.
FileResult write(const Table &table, QIODevice &device);

// The whole file as bytes, for tests and small tables.
QByteArray toBytes(const Table &table);

// Writes the table to `path` through a temporary file that replaces the target only
// once everything is written and flushed; a failed save leaves the old file as it was.
FileResult save(const Table &table, const QString &path);

// Largest file a read accepts; larger ones fail before reading with a clear message.
qint64 readLimitBytes();

// Failure descriptions, in the system's words, with the path.
QString describe(const QString &reason, const QString &path);

} // namespace tablefile
} // namespace velmora
