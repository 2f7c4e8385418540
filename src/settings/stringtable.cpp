#include "stringtable.h"

#include "fixedtexts.h"
#include "profilefile.h"

#include <QDir>

namespace velmora {

StringTable::StringTable(const QString &languagesFolder, const QString &language)
    : m_folder(languagesFolder), m_language(language) {}

QString StringTable::text(QStringView key) const {
    const QString fallback = englishDefault(key).value_or(QString());
    const QString path = languageFilePath();
    if (path.isEmpty())
        return fallback;
    // Read anew each time: an edited language file shows in the next window opened.
    return ReadIniValue(path, key.toString(), fallback);
}

QString StringTable::languageFilePath() const {
    return languageFilePath(m_folder, m_language);
}

QString StringTable::languageFilePath(const QString &languagesFolder, const QString &language) {
    // A colon would make a resource path (":name") or a drive or stream name on Windows.
    if (language.contains(u'/') || language.contains(u'\\') || language.contains(u"..") ||
        language.contains(u':'))
        return QString();
    return QDir(languagesFolder).filePath(language + fixedtexts::languageFileSuffix.toString());
}

std::optional<QString> StringTable::englishDefault(QStringView key) {
    for (const StringKey &entry : stringKeys) {
        if (entry.key == key)
            return entry.englishDefault.toString();
    }
    return std::nullopt;
}

} // namespace velmora
