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

QString settingsFileFor(const QString &programFolder) {
    const QString beside = QDir(programFolder).filePath(fixedtexts::settingsFileName.toString());
    const QFileInfo file(beside);
    if (file.exists() ? file.isWritable() : canWriteFolder(programFolder))
        return beside;
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    if (userFolder.isEmpty())
        return beside;
    return QDir(userFolder).filePath(fixedtexts::settingsFileName.toString());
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
    if (canWriteFolder(programFolder))
        return programFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

ProgramPaths ProgramPaths::forFolder(const QString &programFolder) {
    return {programFolder, settingsFileFor(programFolder), languagesFolderFor(programFolder),
            fileDialogFolderFor(programFolder)};
}

} // namespace velmora
