#pragma once

#include "platform/prompts.h"
#include "settings/hiddenfields.h"
#include "settings/kepttexts.h"
#include "settings/stringtable.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QDir>
#include <QString>

namespace velmora {

// What the main window shares with its commands and dialogs: the table view
// (`ListView1`) and its model, the hidden fields, the kept texts, the prompts and
// the folder the program's files live in.
struct WindowContext {
    TableView *listView = nullptr;
    TableModel *model = nullptr;
    HiddenFields *fields = nullptr;
    const KeptTexts *kept = nullptr;
    Prompts *prompts = nullptr;
    QString programFolder;
    // Where the language files are when not in "Languages" beside the program (an
    // installed program keeps them under share/); empty for the usual place.
    QString languagesPath;

    QString languagesFolder() const {
        if (!languagesPath.isEmpty())
            return languagesPath;
        return QDir(programFolder).filePath(fixedtexts::languagesFolder.toString());
    }
    // The string table of the current interface language (the text of `Text1`).
    StringTable strings() const { return StringTable(languagesFolder(), fields->languageName); }
};

} // namespace velmora
