#pragma once

#include <QString>
#include <QStringView>

class QTranslator;

namespace velmora {

// Qt's own texts (message-box buttons, the file dialog, key names in menus) in the
// interface language, from the translations Qt ships.
namespace qttranslations {

// The base name of Qt's translation file for an interface language ("qtbase_de"),
// found without regard to case; empty for English and for names Qt has none for.
QString fileFor(QStringView languageName);

// Loads that file from `folder` (Qt's own translations folder when empty) into
// `translator`; false when there is none to load.
bool load(QTranslator &translator, QStringView languageName, const QString &folder = {});

} // namespace qttranslations
} // namespace velmora
