#pragma once

#include <QElapsedTimer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <thread>

namespace velmora {

class Table;
class TableModel;

// Keeps a copy of the changed table on disk so that a crash loses at most one
// interval of edits: the table in file form ("<process id>.vmd") and the path of the
// file it belongs to ("<process id>.origin"), in a folder of the user's data. A lock
// file beside them tells other programs this one is alive, so that each program keeps
// its own copy and only the copies of programs that ended are offered at start.
//
// A copy is written on a worker thread from a snapshot of the table, at most once an
// interval, only after a change, and never while a read or save of a table runs.
class RecoveryCopy : public QObject {
    Q_OBJECT

public:
    static constexpr int defaultIntervalMs = 30000;

    // A copy that a program which ended left behind, locked for this one.
    struct LeftBehind {
        QString table;  // the copy in file form
        QString origin; // the file it belongs to; empty for a table without one
        std::shared_ptr<QLockFile> lock;
    };

    RecoveryCopy(TableModel &model, const QString &folder, QObject *parent = nullptr);
    // Waits for a write under way; a copy of unsaved changes stays for the next start.
    ~RecoveryCopy() override;

    // The user's data folder for the copies.
    static QString defaultFolder();

    QString tablePath() const { return m_tablePath; }
    void setIntervalMs(int ms) { m_intervalMs = ms; }
    // The file the table belongs to, written with the next copy.
    void setOrigin(const QString &path);

    // The table changed; a copy follows within the interval.
    void noteChange();
    // The changes were saved or let go: the copy goes. Changes still left (a
    // question answered without dropping the table) are copied again later.
    void settle();

    bool writing() const { return m_writing; }

    // The first copy that another program left behind, or none.
    std::optional<LeftBehind> findLeftBehind() const;
    // Takes a restored copy over as this program's own.
    void adopt(const LeftBehind &copy);
    static void discard(const LeftBehind &copy);
    // Renames a copy that cannot be read out of the way; returns its new path.
    static QString keepAside(const LeftBehind &copy);

Q_SIGNALS:
    // A copy was written (or failed to be: `ok` false).
    void written(bool ok);

private:
    void schedule();
    void startWrite();
    // Copies the table's references a slice at a time, then writes on the worker.
    void copySlice();
    void finishWrite(bool ok);
    void removeOwnCopy();
    QString originPath() const;

    TableModel &m_model;
    QString m_folder;
    QString m_tablePath;
    QString m_origin;
    QLockFile m_lock;
    QTimer m_timer;
    QElapsedTimer m_sinceWrite;
    int m_intervalMs = defaultIntervalMs;
    bool m_dirty = false;
    bool m_writing = false;
    bool m_removeAfterWrite = false;
    // The snapshot being made, and whether the table changed since it began.
    std::shared_ptr<Table> m_snapshot;
    bool m_tableChanged = false;
    std::thread m_writer;
};

} // namespace velmora
