#pragma once

#include "stringtable.h"

#include <QHash>
#include <QString>

namespace velmora {

// The fifteen texts the main window looks up once at start-up and keeps, in the
// start-up language, for its status panels and commands.
class KeptTexts {
public:
    static constexpr QStringView keys[] = {key::opentabletitle_comdialog,
                                           key::savetabletitle_comdialog,
                                           key::savetableastitle_comdialog,
                                           key::error_msgbox,
                                           key::newtabletitle,
                                           key::newtableprompt,
                                           key::newcolumntitle,
                                           key::newcolumnprompt,
                                           key::deleteentrytitle,
                                           key::deleteentryprompt,
                                           key::deleteentriestitle,
                                           key::deleteentriesprompt,
                                           key::columnsamount,
                                           key::entriesamount,
                                           key::tableunsaved};

    // The built-in English texts.
    KeptTexts();

    // Keeps `value` for `key` (a key of `keys`).
    void keep(QStringView key, const QString &value);
    QString text(QStringView key) const;

private:
    QHash<QString, QString> m_texts;
};

} // namespace velmora
