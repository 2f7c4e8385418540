#pragma once

#include "table/fileresult.h"
#include "table/tableio.h"
#include "table/windowcontext.h"

#include <QObject>
#include <QString>

namespace velmora {

// The File menu's table-file commands: New table, Open table, Save table and Save
// table as. They keep the record of the current file that status panels 3 and 4
// show, and the clean point of the undo history: the table as last opened, started
// or saved. Before changes would be dropped they ask whether to save them.
class FileCommands : public QObject {
    Q_OBJECT

public:
    // `dialogFolder` is where the file dialogs start: the program's folder, or empty
    // when it cannot be written (then the current table's folder, else the documents).
    FileCommands(WindowContext &context, const QString &dialogFolder, QObject *parent = nullptr);

    void newTable();    // newtable
    void openTable();   // opentable
    bool saveTable();   // savetable; true once the table is written
    bool saveTableAs(); // savetableas; true once the table is written

    // Before the table's changes would be dropped: asks whether to save them. True
    // when there are none, when the user lets them go, or once they are saved; false
    // when the user cancels or the save does not happen.
    bool mayDropChanges();

    // Opens `path` as Open table does once a file is chosen: reads it, names it in the
    // panels whatever the read gave, and selects the first entry. Asks nothing.
    void openFile(const QString &path);
    // Names `path` as the table's file without reading or writing it (a restored
    // recovery copy belongs to the file it was made from).
    void adoptFile(const QString &path) { setFile(path); }

    // Replaces when files go to a worker thread, and puts a device between a save and
    // its file (tests fill a disk this way).
    void setIoSettings(FileIoSettings io) { m_io = std::move(io); }

    bool hasFile() const { return !m_path.isEmpty(); }
    QString filePath() const { return m_path; }
    // Status panel 3: the full path, or the kept "table not saved" text.
    QString pathPanelText() const;
    // Status panel 4: the file's name without its folder, or the default name.
    QString namePanelText() const;

Q_SIGNALS:
    void currentFileChanged();
    // The table's changes were saved or let go: nothing is left to recover.
    void changesSettled();
    // A table file was read or written whole: one for the recent tables.
    void fileUsed(const QString &path);

private:
    QStringList openFilters() const;
    // The file types a save offers: a table file, then CSV.
    QStringList saveTypes() const;
    // Asks where to save with `titleKey`, offering the file types; the chosen type
    // becomes the table's form. Empty when cancelled.
    QString askSavePath(QStringView titleKey);
    // After an open: tells once what the file held that the table shows otherwise.
    void tellReadNotes(const FileResult &read, const QString &path);
    QString dialogFolder() const;
    // A progress dialog's text of `key` for the file at `path`.
    QString progressLabel(QStringView key, const QString &path) const;
    void setFile(const QString &path);
    bool writeTo(const QString &path);
    // The table as it is now is the clean point: opened, new, or saved.
    void markSettled();

    WindowContext &m_context;
    QString m_dialogFolder;
    QString m_path; // empty while the table has no file
    FileIoSettings m_io;
};

} // namespace velmora
