#pragma once

#include "stringkeys.h"

#include <QString>

#include <optional>

namespace velmora {

// Looks up interface texts in "Languages/<name>.lng", section "Data", anew on each
// lookup; a missing file or key gives the built-in English text, a present empty
// value gives the empty text, values are cut to 255 characters.
class StringTable {
public:
    StringTable(const QString &languagesFolder, const QString &language);

    QString text(QStringView key) const;

    // The language file's path, or the empty text when the name cannot name a file
    // inside the languages folder (a separator, a colon or "..": it came from an editable file).
    QString languageFilePath() const;
    static QString languageFilePath(const QString &languagesFolder, const QString &language);

    // The built-in English text of a key, or nothing for an unknown key.
    static std::optional<QString> englishDefault(QStringView key);

private:
    QString m_folder;
    QString m_language;
};

} // namespace velmora
