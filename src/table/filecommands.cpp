#include "filecommands.h"

#include "platform/filefilter.h"
#include "settings/fixedtexts.h"
#include "tableio.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

FileCommands::FileCommands(WindowContext &context, const QString &dialogFolder, QObject *parent)
    : QObject(parent), m_context(context), m_dialogFolder(dialogFolder) {}

QString FileCommands::pathPanelText() const {
    return hasFile() ? QDir::toNativeSeparators(m_path) : m_context.kept->text(key::tableunsaved);
}

QString FileCommands::namePanelText() const {
    return hasFile() ? QFileInfo(m_path).fileName() : fixedtexts::defaultFileName.toString();
}

QString FileCommands::dialogFolder() const {
    if (!m_dialogFolder.isEmpty())
        return m_dialogFolder;
    // The program's folder cannot be written: start where the table is, else in the
    // user's documents.
    if (hasFile()) {
        const QString folder = QFileInfo(m_path).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

QStringList FileCommands::filters() const {
    return qtNameFilters(fixedtexts::tableFileFilter);
}

void FileCommands::setFile(const QString &path) {
    m_path = path;
    Q_EMIT currentFileChanged();
}

void FileCommands::newTable() {
    const int answer = m_context.prompts->messageBox(m_context.kept->text(key::newtableprompt),
                                                     msgbox::confirmation,
                                                     m_context.kept->text(key::newtabletitle));
    if (answer != msgbox::resultYes)
        return;
    // A new table keeps the column layout of the old one.
    m_context.model->removeAllEntries();
    setFile(QString());
}

void FileCommands::openTable() {
    const QString path = m_context.prompts->openFileName(
        m_context.kept->text(key::opentabletitle_comdialog), dialogFolder(), filters());
    if (!path.isEmpty()) {
        openFile(path);
        return;
    }
    m_context.listView->selectEntry(0);
}

QString FileCommands::progressLabel(QStringView key, const QString &path) const {
    return m_context.strings().text(key).arg(QFileInfo(path).fileName());
}

void FileCommands::openFile(const QString &path) {
    Importar_ListView(*m_context.listView, path, *m_context.prompts,
                      progressLabel(key::opening_progress, path));
    // The panels name the chosen file even when the read failed.
    setFile(path);
    m_context.listView->selectEntry(0);
}

void FileCommands::writeTo(const QString &path) {
    Exportar_ListView(*m_context.listView, path, *m_context.prompts,
                      progressLabel(key::saving_progress, path));
    setFile(path);
}

void FileCommands::saveTable() {
    if (hasFile()) {
        Exportar_ListView(*m_context.listView, m_path, *m_context.prompts,
                          progressLabel(key::saving_progress, m_path));
        return;
    }
    const QString path = m_context.prompts->saveFileName(
        m_context.kept->text(key::savetabletitle_comdialog), dialogFolder(), filters());
    if (!path.isEmpty())
        writeTo(path);
}

void FileCommands::saveTableAs() {
    const QString path = m_context.prompts->saveFileName(
        m_context.kept->text(key::savetableastitle_comdialog), dialogFolder(), filters());
    if (!path.isEmpty())
        writeTo(path);
}

} // namespace velmora
