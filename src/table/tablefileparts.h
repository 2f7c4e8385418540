#pragma once

// What the table file's reader and writer share; not for use outside them.

#include "fileresult.h"
#include "tablefile.h"

#include <QFile>
#include <QFileDevice>
#include <QString>
#include <QStringView>

#include <functional>

namespace velmora::tablefile::parts {

// Why a read or save failed, in the words of the run-time errors these files have
// always been reported with; a message adds the details and the path.
namespace reason {
inline constexpr QStringView pathNotFound = u"Path not found";
inline constexpr QStringView fileNotFound = u"File not found";
inline constexpr QStringView permissionDenied = u"Permission denied";
inline constexpr QStringView pathFileAccess = u"Path/File access error";
inline constexpr QStringView inputPastEnd = u"Input past end of file";
inline constexpr QStringView deviceIo = u"Device I/O error";
inline constexpr QStringView outOfMemory = u"Out of memory";
inline constexpr QStringView outOfStringSpace = u"Out of string space";
inline constexpr QStringView overflow = u"Overflow";
} // namespace reason

// Output goes to the device in pieces of this size, made while the previous one is written.
inline constexpr qsizetype writeChunk = qsizetype(4) << 20;

// How the writer cuts a table's output into pieces. In entry order, pieces of `chunk`
// bytes. Once a sort has left the entries' lines out of their order, pieces whose
// lines are made in the order they lie in memory: the more entries a piece has, the
// more lines of each stretch of memory it reads at once (at a few megabytes of a big
// table, about one a memory page). Such a piece holds a `placedShare`-th of the table,
// `placedChunk` bytes at most, so that the pieces being made and written take a sixth
// of its memory more; a table too small for pieces of `chunk` so is made in entry
// order, its lines near each other anyway.
struct PieceSizes {
    qsizetype chunk = writeChunk;
    qsizetype placedChunk = qsizetype(24) << 20;
    qsizetype placedShare = 32;
};

// Counts a read or save for as long as it runs (fileWorkRunning).
struct FileWork {
    FileWork();
    ~FileWork();
    FileWork(const FileWork &) = delete;
    FileWork &operator=(const FileWork &) = delete;
};

// From this size on a read is worth a second thread: a file is read in two halves at
// once (see readFileBytes), a block read from its front gets its pages from the back.
inline constexpr qint64 secondReaderMinimum = qint64(64) << 20;
// Reads the file at `path`, open at its start in `file` and of `size` bytes when it
// was opened, to its end into `bytes`; from `twoHalvesFrom` bytes on, its second half
// through a handle of its own on another thread. An empty text, or why it failed.
FileResult readFileBytes(QFile &file, const QString &path, qint64 size, QByteArray &bytes,
                         const Progress &progress, qint64 twoHalvesFrom = secondReaderMinimum);

// A file format's reader: the whole file's bytes into `table`; an empty text, or why the
// bytes make no table (see tablefile::parse).
using Parser = std::function<FileResult(QByteArray bytes, Table &table, const ParseLimits &limits)>;
// Reads the file at `path` as tablefile::read does, its bytes parsed by `parse`.
FileResult readFile(const QString &path, Table &table, const Progress &progress,
                    const Parser &parser);

// A file format's writer: told of each piece of bytes once it is out.
using Written = std::function<void(qsizetype bytes)>;
using Writer =
    std::function<FileResult(const Table &table, QIODevice &device, const Written &written)>;
// Saves as tablefile::save does, in the form `write` gives; its progress counts against
// `total`, a bound on the file's size.
FileResult saveFile(const Table &table, const QString &path, const Progress &progress, qint64 total,
                    const Writer &write, const SaveDeviceWrapper &wrap = {});

// The whole file form `write` gives, for tests and small tables.
QByteArray bytesOf(const Table &table, const Writer &write);
// The table's file form as tablefile::toBytes gives it, cut into pieces of `sizes`.
QByteArray bytesInPieces(const Table &table, const PieceSizes &sizes);

// The encoding a file's bytes are in, from its mark and a summary of the rest.
TextEncoding encodingOf(bool marked, const textencoding::ByteSummary &summary);
// The encoding a save writes: the one read with, unless the texts no longer fit it or
// their Windows-1252 form would read back as UTF-8.
TextEncoding encodingToWrite(const Table &table);

// Why a file makes no table: it would take more memory than `limit`, it has more
// columns than a table holds, or an entry longer than one holds.
FileResult memoryRefusal(qint64 need, qint64 limit);
FileResult columnsRefusal(qint64 columns, qint64 limit);
FileResult lineRefusal(qint64 maxLine);

// The failure of opening `path` for `file`, in the system's words.
FileResult openFailure(const QString &path, const QFileDevice &file);

} // namespace velmora::tablefile::parts
