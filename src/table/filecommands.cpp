/*
 * Runs the new, open and save commands for a table and tracks which file it belongs to. Commands
 * that would replace the table first pass mayDropChanges, which may itself save; the reading and
 * writing then go through openFile and writeTo. Both end in the same shared state: the current
 * path, the clean point of the undo history and the signals that announce a change to either. The
 * table's separator decides its form, zero for a table file and a character for CSV, and
 * askSavePath sets it before anything is written.
 */
#include "filecommands.h"

#include "csvfile.h"
#include "platform/filefilter.h"
#include "settings/fixedtexts.h"
#include "tableio.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <array>
#include <vector>

namespace velmora {

using namespace Qt::StringLiterals;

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
        // The folder may have been removed since the table was opened, so it is used only while it
        // exists.
        const QString folder = QFileInfo(m_path).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

namespace {

// One file type for a file dialog: the label and the patterns of `suffixes`.
template <typename Suffixes> QString fileType(const QString &label, const Suffixes &suffixes) {
    QStringList patterns;
    for (const QStringView suffix : suffixes)
        patterns.append(u"*."_s + suffix.toString());
    // Builds one entry in the label|patterns| form, such as label|*.vmd|, and takes the first
    // filter made from it; value(0) gives an empty string if there is none.
    return qtNameFilters(label + u'|' + patterns.join(u';') + u'|').value(0);
}

constexpr std::array<QStringView, 1> tableSuffix = {u"vmd"};
// The values are positions in the list saveTypes returns, so the two must keep the same order.
enum SaveType { TableFileType, CsvType };

} // namespace

QStringList FileCommands::openFilters() const {
    const StringTable strings = m_context.strings();
    std::vector<QStringView> openable(tableSuffix.begin(), tableSuffix.end());
    openable.insert(openable.end(), csvfile::suffixes.begin(), csvfile::suffixes.end());
    QStringList filters = qtNameFilters(fixedtexts::tableFileFilter);
    // Placed at 1 and then pushed to 2 by the prepend: the list reads all openable files, the
    // first table filter, CSV, then whatever table filters remain.
    filters.insert(1, fileType(strings.text(key::csvfilesfilter), csvfile::suffixes));
    filters.prepend(fileType(strings.text(key::csvopenfilter), openable));
    return filters;
}

QStringList FileCommands::saveTypes() const {
    const StringTable strings = m_context.strings();
    return {fileType(strings.text(key::vmdsavetype), tableSuffix),
            fileType(strings.text(key::csvsavetype), std::array{csvfile::suffixes[0]})};
}

QString FileCommands::askSavePath(QStringView titleKey) {
    const Table &table = m_context.model->table();
    int type = table.separator() ? CsvType : TableFileType;
    const QString path = m_context.prompts->saveFileName(m_context.kept->text(titleKey),
                                                         dialogFolder(), saveTypes(), &type);
    // Leaves before the separator is touched, so a cancelled dialog does not change the table's
    // form.
    if (path.isEmpty())
        return path;
    // A CSV table keeps its separator; a table file becomes CSV with commas.
    char separator = 0;
    // A table with ';' saved as CSV keeps ';'. Saved as a table file it gets 0, and a later save
    // as CSV then uses ','.
    if (type == CsvType)
        separator = table.separator() ? table.separator() : ',';
    m_context.model->setSeparator(separator);
    return path;
}

void FileCommands::tellReadNotes(const FileResult &read, const QString &path) {
    const StringTable strings = m_context.strings();
    const QString name = QFileInfo(path).fileName();
    QStringList told;
    const QString line = QString::number(read.problemLine);
    // Both values go in with one arg call, so a file name that itself holds %2 is not filled in a
    // second time.
    if (read.problem == DelimitedProblem::UnclosedQuote)
        told.append(strings.text(key::csvunclosedquote).arg(name, line));
    else if (read.problem == DelimitedProblem::StrayQuote)
        told.append(strings.text(key::csvstrayquote).arg(name, line));
    if (read.blanked)
        told.append(strings.text(key::csvblanked).arg(name));
    if (!told.isEmpty())
        m_context.prompts->messageBox(told.join(u"\n\n"_s), msgbox::warning);
}

void FileCommands::setFile(const QString &path) {
    m_path = path;
    Q_EMIT currentFileChanged();
}

void FileCommands::markSettled() {
    // Clean first, then the signal, so that a handler asking the history finds it clean.
    m_context.model->history().setClean();
    Q_EMIT changesSettled();
}

bool FileCommands::mayDropChanges() {
    if (m_context.model->history().isClean())
        return true;
    const KeptTexts &kept = *m_context.kept;
    // The values match the order of the button texts below; any other answer counts as Cancel.
    enum { Save, DontSave, Cancel };
    const int answer = m_context.prompts->choose(
        kept.text(key::savechangesprompt).arg(namePanelText()), QString(),
        {kept.text(key::savechangessave), kept.text(key::savechangesdontsave),
         kept.text(key::savechangescancel)});
    switch (answer) {
    case Save:
        return saveTable();
    case DontSave:
        // The history is not marked clean here: newTable asks once more after this, and a no there
        // keeps the table with its changes.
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
    // Cleared after the entries go, so that undo cannot bring the old table back.
    m_context.model->history().clear();
    markSettled();
    setFile(QString());
}

void FileCommands::openTable() {
    if (!mayDropChanges())
        return;
    const QString path = m_context.prompts->openFileName(
        m_context.kept->text(key::opentabletitle_comdialog), dialogFolder(), openFilters());
    if (!path.isEmpty()) {
        openFile(path);
        return;
    }
    // Cancelling the dialog still moves the selection to the first entry.
    m_context.listView->selectEntry(0);
}

QString FileCommands::progressLabel(QStringView key, const QString &path) const {
    return m_context.strings().text(key).arg(QFileInfo(path).fileName());
}

void FileCommands::openFile(const QString &path) {
    // Replaces the view's table without asking, so a caller with changes to protect must go
    // through mayDropChanges first, as openTable does.
    const FileResult read = readIntoView(*m_context.listView, path, *m_context.prompts,
                                         progressLabel(key::opening_progress, path), m_io);
    m_context.model->history().clear();
    markSettled();
    // The panels name the chosen file even when the read failed.
    setFile(path);
    m_context.listView->selectEntry(0);
    if (read) {
        // Notes come only after a successful read; a fault in the quotes is such a note and not a
        // failure.
        tellReadNotes(read, path);
        Q_EMIT fileUsed(path);
    }
}

bool FileCommands::writeTo(const QString &path) {
    const bool written = bool(writeFromView(*m_context.listView, path, *m_context.prompts,
                                            progressLabel(key::saving_progress, path), m_io));
    // After a failed write the clean point stays where it was, so mayDropChanges will ask again.
    if (written)
        markSettled();
    // The panels name the chosen file even when the write failed.
    if (path != m_path)
        setFile(path);
    // Sent after setFile, so a handler that asks for filePath gets the new path.
    if (written)
        Q_EMIT fileUsed(path);
    return written;
}

bool FileCommands::saveTable() {
    // A table with a file is written straight back in its present form; only one without a file
    // brings up the dialog.
    if (hasFile())
        return writeTo(m_path);
    const QString path = askSavePath(key::savetabletitle_comdialog);
    return !path.isEmpty() && writeTo(path);
}

bool FileCommands::saveTableAs() {
    const QString path = askSavePath(key::savetableastitle_comdialog);
    return !path.isEmpty() && writeTo(path);
}

} // namespace velmora
