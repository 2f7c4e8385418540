#include "qttranslations.h"

#include "fixedtexts.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <array>

using namespace Qt::StringLiterals;

namespace velmora::qttranslations {

namespace {

// Qt's file for each of the offered languages, in their order; Portuguese is
// shipped as Brazilian Portuguese only.
constexpr std::array<QStringView, fixedtexts::languageNames.size()> qtFiles = {
    u"", u"qtbase_es", u"qtbase_de", u"qtbase_fr", u"qtbase_it", u"qtbase_pt_BR"};

} // namespace

QString fileFor(QStringView languageName) {
    for (size_t i = 0; i < fixedtexts::languageNames.size(); ++i) {
        if (languageName.compare(fixedtexts::languageNames[i], Qt::CaseInsensitive) == 0)
            return qtFiles[i].toString();
    }
    return {};
}

bool load(QTranslator &translator, QStringView languageName, const QString &folder) {
    const QString file = fileFor(languageName);
    if (file.isEmpty())
        return false;
    return translator.load(
        file, folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder);
}

} // namespace velmora::qttranslations
