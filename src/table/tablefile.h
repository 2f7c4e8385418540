#pragma once

#include "fileresult.h"
#include "table.h"

#include <QIODevice>
#include <QString>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>

namespace velmora {

namespace tablefile {

// What a table made from a file may hold. An entry's length is kept in 32 bits and
// a column's position in an int; the memory bound is set by the reader from the machine.
struct ParseLimits {
    qint64 memoryBytes = std::numeric_limits<qint64>::max(); // see tableMemoryBytes
    qint64 lineBytes = std::numeric_limits<std::uint32_t>::max();
    qint64 columns = std::numeric_limits<int>::max();
};

// Memory a table takes once read: its text in UTF-8 (Windows-1252 widens), 12 bytes
// of index per line and a fixed cost per column.
qint64 tableMemoryBytes(qint64 utf8Bytes, qint64 lines, qint64 columns);

// Parses a whole table file's bytes into `table` (emptied first). Blank lines hold
// no entry and are skipped. Any bytes make a table within the limits; past one of
// them the table stays empty and the failure gives the reason (a read adds the file).
FileResult parse(QByteArray bytes, Table &table, const ParseLimits &limits = {});

// Told now and then, from the thread doing the work, how far a read or save is:
// `done` of `total`, never falling, and equal to `total` once the work is complete.
using Progress = std::function<void(qint64 done, qint64 total)>;

// Reads the file at `path` into `table`, which is emptied before the file is opened.
// On failure the table keeps what was read before it. A read counts the file's bytes
// twice in its progress: once as they come in and once as they are parsed.
FileResult read(const QString &path, Table &table, const Progress &progress = {});
// The same from a device open for reading, to its end; `path` names it in messages.
FileResult read(QIODevice &device, const QString &path, Table &table);

// Writes the table in file form to `device`, which must be open for writing.
FileResult write(const Table &table, QIODevice &device);

// The whole file as bytes, for tests and small tables.
QByteArray toBytes(const Table &table);

// A seam for tests: a device a save writes through, over its file (open, empty), so
// that a write can fail part way as on a full disk.
using SaveDeviceWrapper = std::function<std::unique_ptr<QIODevice>(QIODevice &file)>;

// Writes the table to `path` through a temporary file that replaces the target only
// once everything is written and flushed; a failed save leaves the old file as it was.
// Its progress counts bytes of the file, against a bound on its size.
FileResult save(const Table &table, const QString &path, const Progress &progress = {},
                const SaveDeviceWrapper &wrap = {});

// True while a read or a save runs on any thread: the recovery copy waits for it.
bool fileWorkRunning();

// Largest file a read accepts: half the physical memory, so that the text and its
// index fit with room to spare (8 GB when the memory cannot be told).
qint64 readLimitBytes(qint64 physicalMemoryBytes);
qint64 readLimitBytes();      // for this machine
qint64 physicalMemoryBytes(); // 0 when it cannot be told
// Most memory a table read from a file may take (tableMemoryBytes): three quarters of
// the physical memory. Only a file of very short lines, or one that widens a great
// deal from Windows-1252, passes the size check and still needs more.
qint64 tableMemoryLimitBytes(qint64 physicalMemoryBytes);

// Decides, before anything is read, whether a file of `fileSize` bytes can be opened
// on a machine with that much memory; a failure says how large the file is and
// what this machine opens.
FileResult checkReadSize(qint64 fileSize, qint64 physicalMemoryBytes, const QString &path);

// Failure descriptions, in the system's words, with the path.
QString describe(QStringView why, const QString &path);

} // namespace tablefile
} // namespace velmora
