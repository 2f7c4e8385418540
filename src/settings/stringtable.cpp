#include "stringtable.h"

#include "fixedtexts.h"
#include "profilefile.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace velmora {

StringTable::StringTable(const QString &languagesFolder, const QString &language)
    : m_folder(languagesFolder), m_language(language) {}

QString StringTable::text(QStringView key) const {
    const QString fallback = englishDefault(key).value_or(QString());
    const QString path = languageFilePath();
    if (path.isEmpty())
        return fallback;
    // Read anew each time: an edited language file shows in the next window opened.
    return profilefile::readData(path, key.toString(), fallback);
}

QString StringTable::languageFilePath() const {
    return languageFilePath(m_folder, m_language);
}

QString StringTable::languageFilePath(const QString &languagesFolder, const QString &language) {
    // A colon would make a resource path (":name") or a drive or stream name on Windows.
    if (language.contains(u'/') || language.contains(u'\\') || language.contains(u"..") ||
        language.contains(u':'))
        return QString();
    const QDir folder(languagesFolder);
    const QString name = language + fixedtexts::languageFileSuffix.toString();
    const QString exact = folder.filePath(name);
    if (QFileInfo::exists(exact))
        return exact;
    // Language files come from a system whose file names ignore case: "deutsch" names
    // Deutsch.lng there, and so it does here.
    const QStringList files =
        folder.entryList({u"*"_s + fixedtexts::languageFileSuffix.toString()}, QDir::Files);
    for (const QString &file : files) {
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return folder.filePath(file);
    }
    return exact;
}

std::optional<QString> StringTable::englishDefault(QStringView key) {
    for (const StringKey &entry : stringKeys) {
        if (entry.key == key)
            return entry.englishDefault.toString();
    }
    return std::nullopt;
}

} // namespace velmora
