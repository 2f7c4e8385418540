#pragma once

#include "app/windowcontext.h"

#include <QObject>
#include <QString>

namespace velmora {

// The File menu's table-file commands: New table, Open table, Save table and Save
// table as. They keep the record of the current file that status panels 3 and 4
// show; there is no tracking of unsaved changes, and only New table asks.
class FileCommands : public QObject {
    Q_OBJECT

public:
    // `dialogFolder` is where the file dialogs start: the program's folder, or empty
    // when it cannot be written (then the current table's folder, else the documents).
    FileCommands(WindowContext &context, const QString &dialogFolder, QObject *parent = nullptr);

    void newTable();    // newtable
    void openTable();   // opentable
    void saveTable();   // savetable
    void saveTableAs(); // savetableas

    // Opens `path` as Open table does once a file is chosen: reads it, names it in the
    // panels whatever the read gave, and selects the first entry.
    void openFile(const QString &path);

    bool hasFile() const { return !m_path.isEmpty(); }
    QString filePath() const { return m_path; }
    // Status panel 3: the full path, or the kept "table not saved" text.
    QString pathPanelText() const;
    // Status panel 4: the file's name without its folder, or the default name.
    QString namePanelText() const;

Q_SIGNALS:
    void currentFileChanged();

private:
    QStringList filters() const;
    QString dialogFolder() const;
    // A progress dialog's text of `key` for the file at `path`.
    QString progressLabel(QStringView key, const QString &path) const;
    void setFile(const QString &path);
    void writeTo(const QString &path);

    WindowContext &m_context;
    QString m_dialogFolder;
    QString m_path; // empty while the table has no file
};

} // namespace velmora
