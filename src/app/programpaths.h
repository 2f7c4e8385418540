#pragma once

#include <QString>

namespace velmora {

// Where the program's own files live, worked out from the program's folder.
struct ProgramPaths {
    QString programFolder;
    // "config.ini" beside the program, or in the user's configuration folder when the
    // program's folder cannot be written (an installed program).
    QString settingsFile;
    // "Languages" beside the program, else share/velmora/Languages of an installed one.
    QString languagesFolder;
    // Where the file dialogs start: the program's folder when it can be written,
    // otherwise the user's documents folder.
    QString fileDialogFolder;

    static ProgramPaths forFolder(const QString &programFolder);
};

} // namespace velmora
