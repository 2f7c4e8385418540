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

void FileCommands::markSettled() {
    m_context.model->history().setClean();
    Q_EMIT changesSettled();
}

bool FileCommands::mayDropChanges() {
    if (m_context.model->history().isClean())
        return true;
    const KeptTexts &kept = *m_context.kept;
    enum { Save, DontSave, Cancel };
    const int answer = m_context.prompts->choose(
        kept.text(key::savechangesprompt).arg(namePanelText()), QString(),
        {kept.text(key::savechangessave), kept.text(key::savechangesdontsave),
         kept.text(key::savechangescancel)});
    switch (answer) {
    case Save:
        return saveTable();
    case DontSave:
        Q_EMIT changesSettled();
        return true;
    default:
        return false;
    }
}

void FileCommands::newTable() {
    if (!mayDropChanges())
        return;
    const int answer = m_context.prompts->messageBox(m_context.kept->text(key::newtableprompt),
                                                     msgbox::confirmation,
                                                     m_context.kept->text(key::newtabletitle));
    if (answer != msgbox::resultYes)
        return;
    // A new table keeps the column layout of the old one.
    m_context.model->removeAllEntries();
    m_context.model->history().clear();
    markSettled();
    setFile(QString());
}

void FileCommands::openTable() {
    if (!mayDropChanges())
        return;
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
    const bool read = bool(Importar_ListView(*m_context.listView, path, *m_context.prompts,
                                             progressLabel(key::opening_progress, path)));
    m_context.model->history().clear();
    markSettled();
    // The panels name the chosen file even when the read failed.
    setFile(path);
    m_context.listView->selectEntry(0);
    if (read)
        Q_EMIT fileUsed(path);
}

bool FileCommands::writeTo(const QString &path) {
    const bool written = bool(Exportar_ListView(*m_context.listView, path, *m_context.prompts,
                                                progressLabel(key::saving_progress, path)));
    if (written)
        markSettled();
    // The panels name the chosen file even when the write failed.
    if (path != m_path)
        setFile(path);
    if (written)
        Q_EMIT fileUsed(path);
    return written;
}

bool FileCommands::saveTable() {
    if (hasFile())
        return writeTo(m_path);
    const QString path = m_context.prompts->saveFileName(
        m_context.kept->text(key::savetabletitle_comdialog), dialogFolder(), filters());
    return !path.isEmpty() && writeTo(path);
}

bool FileCommands::saveTableAs() {
    const QString path = m_context.prompts->saveFileName(
        m_context.kept->text(key::savetableastitle_comdialog), dialogFolder(), filters());
    return !path.isEmpty() && writeTo(path);
}

} // namespace velmora
