/*
 * Keeps a list of paths, newest first and without repeats, and moves it between memory and the
 * numbered keys of a profile file. Both add and read run a path through QDir::cleanPath before it
 * is compared, so different spellings of one path meet as a single entry. Changes made by add and
 * remove stay in memory until write stores them.
 */
#include "recentfiles.h"

#include "profilefile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

QString keyOf(int index) {
    return u"File"_s + QString::number(index + 1);
}

// File names compare as the file system does.
constexpr Qt::CaseSensitivity pathCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

// The profile reader returns at most 255 characters, trimmed, and a written value ends at a line
// break, so a path outside these limits would come back as a different one.
bool storable(const QString &path) {
    return !path.isEmpty() && path.size() <= profilefile::maxValueLength && !path.contains(u'\r') &&
           !path.contains(u'\n') && path == path.trimmed();
}

} // namespace

void RecentFiles::add(const QString &path) {
    const QString clean = QDir::cleanPath(path);
    if (clean.isEmpty())
        return;
    // Removing first moves a known path to the front instead of listing it twice, and keeps a full
    // list from losing its oldest entry when that path is added again.
    remove(clean);
    m_paths.prepend(clean);
    while (m_paths.size() > capacity)
        m_paths.removeLast();
}

void RecentFiles::remove(const QString &path) {
    const QString clean = QDir::cleanPath(path);
    m_paths.removeIf([&](const QString &p) { return p.compare(clean, pathCase) == 0; });
}

RecentFiles RecentFiles::read(const QString &iniPath) {
    RecentFiles list;
    for (int i = 0; i < capacity; ++i) {
        const QString path = profilefile::readData(iniPath, keyOf(i), QString());
        if (!storable(path))
            continue;
        // Oldest last: each new one goes behind those read before it.
        const QString clean = QDir::cleanPath(path);
        // When two keys hold the same path, the first one read, which is the newer, keeps its
        // place.
        if (!list.m_paths.contains(clean, pathCase))
            list.m_paths.append(clean);
    }
    return list;
}

bool RecentFiles::write(const QString &iniPath) const {
    QStringList kept;
    for (const QString &path : m_paths) {
        if (storable(path))
            kept.append(path);
    }
    bool ok = true;
    // The write stands before "&& ok" so that a failed key does not stop the later ones. With
    // three paths kept, File4 to File8 are written empty; otherwise entries dropped from the list
    // would return on the next read.
    for (int i = 0; i < capacity; ++i)
        ok = profilefile::writeData(iniPath, keyOf(i), i < kept.size() ? kept[i] : QString()) && ok;
    return ok;
}

QString RecentFiles::caption(int index, const QString &path) {
    QString name = QFileInfo(path).fileName();
    // A single "&" would mark an access key in a menu, so "R&D.vmd" at index 1 becomes "&2
    // R&&D.vmd".
    name.replace(u'&', u"&&"_s);
    return u'&' + QString::number(index + 1) + u' ' + name;
}

} // namespace velmora
