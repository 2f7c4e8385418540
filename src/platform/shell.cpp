/*
 * Answers questions about programs and files and starts helpers straight through Qt, keeping no
 * state between calls.
 */
#include "shell.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace velmora {

QString SystemShell::findExecutable(const QString &name) const {
    return QStandardPaths::findExecutable(name);
}

bool SystemShell::fileExists(const QString &path) const {
    const QFileInfo info(path);
    // A directory of that name does not count as a file.
    return info.exists() && info.isFile();
}

bool SystemShell::startDetached(const QString &program, const QStringList &arguments) {
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments);
}

} // namespace velmora
