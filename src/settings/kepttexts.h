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
    // Kept the same way: the Undo and Redo captions with the names of the steps, and
    // the questions before changes are dropped and after a crash.
    static constexpr QStringView moreKeys[] = {key::undo_menu,
                                               key::redo_menu,
                                               key::addcolumn_step,
                                               key::renamecolumn_step,
                                               key::deletecolumn_step,
                                               key::addentry_step,
                                               key::editentry_step,
                                               key::deleteentry_step,
                                               key::deleteallentries_step,
                                               key::sort_step,
                                               key::columntype_step,
                                               key::savechangesprompt,
                                               key::savechangessave,
                                               key::savechangesdontsave,
                                               key::savechangescancel,
                                               key::recoveryprompt,
                                               key::recoveryrestore,
                                               key::recoverydiscard,
                                               key::recoveryunreadable,
                                               key::deleteentries_step,
                                               key::insertentry_step,
                                               key::recentmissing_msgbox,
                                               key::paste_step,
                                               key::pastecolumns_msgbox};

    // The built-in English texts.
    KeptTexts();

    // Keeps `value` for `key` (a key of `keys`).
    void keep(QStringView key, const QString &value);
    QString text(QStringView key) const;

private:
    QHash<QString, QString> m_texts;
};

} // namespace velmora
