#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// The tables last opened or saved, newest first, as the File menu lists them. Kept in
// a profile file of their own, section "Data", keys "File1" to "File8", so that the
// settings file stays as it is.
class RecentFiles {
public:
    static constexpr int capacity = 8;

    RecentFiles() = default;

    const QStringList &paths() const { return m_paths; }

    // Puts `path` first; an earlier place of the same file goes, and past eight the
    // oldest drops off.
    void add(const QString &path);
    void remove(const QString &path);

    // Reads the list; empty, repeated and unusable values are skipped.
    static RecentFiles read(const QString &iniPath);
    // Writes all eight keys, empty ones past the list's end. A path the profile file
    // could not give back as it is (over 255 characters, a line break) is left out.
    // Returns false when a write failed.
    bool write(const QString &iniPath) const;

    // The menu caption of the path at `index`: its access number and the file's name,
    // e.g. "&1 table.vmd" (an "&" in the name shows as itself).
    static QString caption(int index, const QString &path);

private:
    QStringList m_paths;
};

} // namespace velmora
