#include "programpaths.h"

#include "settings/fixedtexts.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

bool canWriteFolder(const QString &folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// Writing replaces the file through a temporary one beside it, so both the file and
// its folder must be writable.
bool canWriteFileIn(const QString &folder, const QString &path) {
    const QFileInfo file(path);
    return canWriteFolder(folder) && (!file.exists() || file.isWritable());
}

QString besideProgram(const QString &programFolder, QStringView fileName) {
    return QDir(programFolder).filePath(fileName.toString());
}

QString inUserFolder(QStringView fileName) {
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (userFolder.isEmpty())
        return {};
    return QDir(userFolder).filePath(fileName.toString());
}

// Profile files (the settings, the recent tables) are written beside the program, or in
// the user's configuration folder when the file or the program's folder cannot be written.
QString profileWriteFileFor(const QString &programFolder, QStringView fileName) {
    const QString beside = besideProgram(programFolder, fileName);
    if (canWriteFileIn(programFolder, beside))
        return beside;
    const QString user = inUserFolder(fileName);
    return user.isEmpty() ? beside : user;
}

// The file beside the program is read whenever it is there, even when it cannot be
// written; once shutdown has written elsewhere, the newer of the two wins, so that
// a change made since (by this program or by whoever looks after the folder) counts.
QString profileReadFileFor(const QString &programFolder, QStringView fileName,
                           const QString &writeFile) {
    const QString beside = besideProgram(programFolder, fileName);
    const QFileInfo besideInfo(beside);
    if (writeFile == beside || !besideInfo.isFile() || !besideInfo.isReadable())
        return writeFile;
    const QFileInfo written(writeFile);
    if (written.isFile() && written.lastModified() >= besideInfo.lastModified())
        return writeFile;
    return beside;
}

QString languagesFolderFor(const QString &programFolder) {
    const QDir program(programFolder);
    const QString beside = program.filePath(fixedtexts::languagesFolder.toString());
    if (QFileInfo(beside).isDir())
        return beside;
    const QString installed = QDir::cleanPath(
        program.filePath(u"../share/velmora/"_s + fixedtexts::languagesFolder.toString()));
    if (QFileInfo(installed).isDir())
        return installed;
    return beside;
}

QString fileDialogFolderFor(const QString &programFolder) {
    return canWriteFolder(programFolder) ? programFolder : QString();
}

// The manual as HTML: in doc/ beside a program run from its build folder, in
// share/doc/velmora of an installed one; empty when neither has it.
QString manualFileFor(const QString &programFolder) {
    const QDir program(programFolder);
    for (const QString &candidate :
         {program.filePath(u"doc/manual.html"_s),
          QDir::cleanPath(program.filePath(u"../share/doc/velmora/manual.html"_s))}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

} // namespace

ProgramPaths ProgramPaths::forFolder(const QString &programFolder) {
    const QString settingsWrite = profileWriteFileFor(programFolder, fixedtexts::settingsFileName);
    const QString recentWrite = profileWriteFileFor(programFolder, fixedtexts::recentFileName);
    return {programFolder,
            profileReadFileFor(programFolder, fixedtexts::settingsFileName, settingsWrite),
            settingsWrite,
            profileReadFileFor(programFolder, fixedtexts::recentFileName, recentWrite),
            recentWrite,
            languagesFolderFor(programFolder),
            fileDialogFolderFor(programFolder),
            manualFileFor(programFolder)};
}

} // namespace velmora
