#pragma once

// What the table file's reader and writer share; not for use outside them.

#include "fileresult.h"

#include <QFileDevice>
#include <QString>
#include <QStringView>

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

// Counts a read or save for as long as it runs (fileWorkRunning).
struct FileWork {
    FileWork();
    ~FileWork();
    FileWork(const FileWork &) = delete;
    FileWork &operator=(const FileWork &) = delete;
};

// The number of times `byte` stands in [from, end).
qsizetype countByte(const char *from, const char *end, char byte);
// The failure of opening `path` for `file`, in the system's words.
FileResult openFailure(const QString &path, const QFileDevice &file);

} // namespace velmora::tablefile::parts
