#pragma once

#include <QString>

namespace velmora {

// Where the program's own files live, worked out from the program's folder.
struct ProgramPaths {
    QString programFolder;
    // Where start-up reads "config.ini": beside the program whenever it is there,
    // unless a copy in the user's configuration folder is newer.
    QString settingsReadFile;
    // Where shutdown writes it: beside the program, or in the user's configuration
    // folder when the file or the program's folder cannot be written (an installed program).
    QString settingsWriteFile;
    // The list of recent tables, "recent.ini", by the same rules as "config.ini".
    QString recentReadFile;
    QString recentWriteFile;
    // "Languages" beside the program, else share/velmora/Languages of an installed one.
    QString languagesFolder;
    // Where the file dialogs start: the program's folder when it can be written,
    // otherwise empty (the file commands then choose).
    QString fileDialogFolder;
    // The manual as an HTML page, or empty where it is not installed.
    QString manualFile;

    static ProgramPaths forFolder(const QString &programFolder);
};

} // namespace velmora
