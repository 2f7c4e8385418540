/*
 * Keeps a fixed set of menu items in step with a stored list of table paths. The constructor reads
 * the list and connects the items, which must already exist in the window's menu. After that, a
 * `fileUsed` signal or an agreed removal changes the list, stores it and then refreshes the items.
 */
#include "recentfilecommands.h"

#include "mainmenu.h"
#include "table/filecommands.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// Indexes count from 0 and item names from 1, so index 0 gives `recentfile1`.
QString itemName(int index) {
    return u"recentfile"_s + QString::number(index + 1);
}

} // namespace

RecentFileCommands::RecentFileCommands(QMainWindow &window, WindowContext &context,
                                       FileCommands &files, const ProgramPaths &paths)
    : QObject(&window), m_window(window), m_context(context), m_files(files),
      m_writeFile(paths.recentWriteFile), m_list(RecentFiles::read(paths.recentReadFile)) {
    for (int i = 0; i < RecentFiles::capacity; ++i) {
        QAction *item = menuAction(m_window, itemName(i));
        // Captures the position, not the path, so a click looks up whatever the list holds there
        // at that moment.
        connect(item, &QAction::triggered, this, [this, i] { choose(i); });
        // The full path shows as the item's tooltip.
        for (QObject *holder : item->associatedObjects()) {
            if (auto *menu = qobject_cast<QMenu *>(holder))
                menu->setToolTipsVisible(true);
        }
    }
    connect(&m_files, &FileCommands::fileUsed, this, &RecentFileCommands::fileUsed);
    show();
}

void RecentFileCommands::choose(int index) {
    if (index < 0 || index >= m_list.paths().size())
        return;
    // A copy, so the path stays valid while the list changes below.
    const QString path = m_list.paths()[index];
    if (!QFileInfo(path).isFile()) {
        const int answer = m_context.prompts->messageBox(
            m_context.kept->text(key::recentmissing_msgbox).arg(QDir::toNativeSeparators(path)),
            msgbox::confirmation);
        if (answer == msgbox::resultYes) {
            m_list.remove(path);
            store();
            show();
        }
        return;
    }
    // The list is not touched here; it changes when `m_files` emits `fileUsed`.
    if (m_files.mayDropChanges())
        m_files.openFile(path);
}

void RecentFileCommands::fileUsed(const QString &path) {
    // An absolute path still finds the table after a change of working directory.
    m_list.add(QFileInfo(path).absoluteFilePath());
    store();
    show();
}

void RecentFileCommands::store() {
    // A list that cannot be stored is kept for this run only.
    QDir().mkpath(QFileInfo(m_writeFile).absolutePath());
    m_list.write(m_writeFile);
}

void RecentFileCommands::show() {
    const QStringList &paths = m_list.paths();
    // Goes through the full capacity so that slots freed by a removal are hidden: with 3 paths,
    // indexes 3 and up are cleared.
    for (int i = 0; i < RecentFiles::capacity; ++i) {
        QAction *item = menuAction(m_window, itemName(i));
        const bool used = i < paths.size();
        item->setVisible(used);
        const QString path = used ? QDir::toNativeSeparators(paths[i]) : QString();
        item->setText(used ? RecentFiles::caption(i, paths[i]) : QString());
        item->setToolTip(path);
        item->setStatusTip(path);
    }
    if (auto *bar = m_window.findChild<QAction *>(u"bar8"_s))
        bar->setVisible(!paths.isEmpty());
}

} // namespace velmora
