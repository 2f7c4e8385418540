#include "languagecheck.h"

#include "fixedtexts.h"
#include "stringtable.h"

#include <QFileInfo>

namespace velmora {

LanguageFileState checkLanguageFile(const QString &languagesFolder, const QString &language) {
    const QString path = StringTable::languageFilePath(languagesFolder, language);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return LanguageFileState::Present;
    // Exact comparison: "english" is another language, and its missing file is marked.
    if (language == fixedtexts::englishLanguage)
        return LanguageFileState::EnglishBuiltIn;
    return LanguageFileState::Missing;
}

} // namespace velmora
