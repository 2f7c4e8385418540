#pragma once

#include "programpaths.h"
#include "settings/recentfiles.h"
#include "table/windowcontext.h"

#include <QObject>

class QMainWindow;

namespace velmora {

class FileCommands;

// The File menu's recent tables (items `recentfile1` to `recentfile8`): the list
// follows every table opened or saved, is stored at once in its own profile file, and
// choosing an item opens that table as Open table does.
class RecentFileCommands : public QObject {
    Q_OBJECT

public:
    RecentFileCommands(QMainWindow &window, WindowContext &context, FileCommands &files,
                       const ProgramPaths &paths);

    const RecentFiles &list() const { return m_list; }
    // Opens the table at `index` of the list, after the question about unsaved
    // changes; a table no longer there is offered for removal from the list instead.
    void choose(int index);

private:
    void fileUsed(const QString &path);
    void store();
    void show();

    QMainWindow &m_window;
    WindowContext &m_context;
    FileCommands &m_files;
    QString m_writeFile;
    RecentFiles m_list;
};

} // namespace velmora
