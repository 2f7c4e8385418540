#pragma once

#include <QString>

namespace velmora {

// Portable profile (INI) files with the semantics the Windows routines give:
// any run of CR and LF ends a line; lines are trimmed of blanks and control
// characters 09-0D; "[" starts a section name up to its last "]"; the first "="
// splits name and value; names match without regard to case; only the first
// section of a name is searched and the first matching key wins; a value in a
// matching pair of quotes loses them; at most 255 characters are returned.
// Files are read as UTF-8 when they carry a mark or are valid non-ASCII UTF-8,
// else as Windows-1252, and are written back in the encoding they were read with.
namespace profilefile {

inline constexpr qsizetype maxValueLength = 255;

QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &defaultValue);

// Writes one key; leading blanks of the value are dropped and it ends at a line
// break. An existing key is replaced where it stands, a new key goes at the end of
// its section, a new section at the end of the file; other lines stay as they are.
// An unchanged value leaves the file untouched; otherwise the file is replaced
// through a temporary file. Returns false when the file could not be read or
// written, or when the section or key name would not read back as itself.
bool writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value);

// The program's one reader and writer of section "Data", used by every window.
QString readData(const QString &path, const QString &key, const QString &defaultValue);
QString readData(const QString &path, const QString &key, qint64 defaultValue);
bool writeData(const QString &path, const QString &key, const QString &value);
bool writeData(const QString &path, const QString &key, qint64 value);

} // namespace profilefile

} // namespace velmora
