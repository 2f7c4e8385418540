/*
 * Keeps the whole menu bar as one table and derives the rest from it: the menus and actions, their
 * shortcuts and their captions. buildMainMenu walks the table once and gives the objects the names
 * listed there; the caption functions and menuAction later find them by these names, so building
 * must come first. Captions are set apart from building, so they can wait until the language is
 * known. A name changed in the table must change wherever menuAction is asked for it.
 */
#include "mainmenu.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace velmora {

// The table is built on the first call and kept for the program's life, so the returned reference
// stays valid. Items and separators belong to the nearest Menu entry above them, which makes the
// order part of the meaning.
const std::vector<MenuEntry> &mainMenuEntries() {
    using E = MenuEntry;
    static const std::vector<MenuEntry> entries = {
        {E::Menu, u"file", key::file_menu},
        {E::Item, u"newtable", key::newtable_menu, Qt::CTRL | Qt::Key_N},
        {E::Item, u"opentable", key::opentable_menu, Qt::CTRL | Qt::Key_O},
        {E::Item, u"savetable", key::savetable_menu, Qt::CTRL | Qt::Key_S},
        // Ctrl+A saves under a new name here; it is not select-all.
        {E::Item, u"savetableas", key::savetableastitle_comdialog, Qt::CTRL | Qt::Key_A},
        {E::Separator, u"bar2", {}},
        {E::Item, u"printtable", key::printtable_menu, Qt::CTRL | Qt::Key_P},
        {E::Item, u"printpreview", key::printpreview_menu, Qt::CTRL | Qt::SHIFT | Qt::Key_P},
        {E::Separator, u"bar3", {}},
        // The recent tables: captions of their own, shown while the list holds them.
        {E::Item, u"recentfile1", {}},
        {E::Item, u"recentfile2", {}},
        {E::Item, u"recentfile3", {}},
        {E::Item, u"recentfile4", {}},
        {E::Item, u"recentfile5", {}},
        {E::Item, u"recentfile6", {}},
        {E::Item, u"recentfile7", {}},
        {E::Item, u"recentfile8", {}},
        {E::Separator, u"bar8", {}},
        {E::Item, u"closebtn", key::close_menu, Qt::CTRL | Qt::Key_F4},
        {E::Menu, u"edit", key::edit_menu},
        {E::Item, u"undo", key::undo_menu, Qt::CTRL | Qt::Key_Z},
        {E::Item, u"redo", key::redo_menu, Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
        // The clipboard uses only these keys: Ctrl+Ins and Shift+Ins add a column and an
        // entry, Shift+Del deletes a column.
        {E::Separator, u"bar7", {}},
        {E::Item, u"cutbtn", key::cut_menu, Qt::CTRL | Qt::Key_X},
        {E::Item, u"copybtn", key::copy_menu, Qt::CTRL | Qt::Key_C},
        {E::Item, u"copywithtitlesbtn", key::copywithtitles_menu, Qt::CTRL | Qt::SHIFT | Qt::Key_C},
        {E::Item, u"pastebtn", key::paste_menu, Qt::CTRL | Qt::Key_V},
        {E::Item, u"selectallbtn", key::selectall_menu, Qt::CTRL | Qt::SHIFT | Qt::Key_A},
        {E::Separator, u"bar6", {}},
        {E::Item, u"newcolumn", key::addcolumn_menu, Qt::CTRL | Qt::Key_Insert},
        {E::Item, u"newentrybtn", key::addentry_menu, Qt::SHIFT | Qt::Key_Insert},
        {E::Item, u"insertentrybtn", key::insertentry_menu, Qt::CTRL | Qt::SHIFT | Qt::Key_Insert},
        {E::Separator, u"bar1", {}},
        {E::Item, u"editentrybtn", key::editentry_menu, Qt::CTRL | Qt::Key_E},
        {E::Item, u"editcolumntitlebtn", key::editcolumncaption_frm, Qt::CTRL | Qt::Key_T},
        {E::Separator, u"bar5", {}},
        {E::Item, u"deletecolumnbtn", key::deletecolumn_menu, Qt::SHIFT | Qt::Key_Delete},
        {E::Item, u"deleteentry", key::deleteentry_menu, QKeyCombination(Qt::Key_Delete)},
        {E::Item, u"deleteall", key::deleteallentries_menu, Qt::ALT | Qt::Key_Backspace},
        {E::Separator, u"bar6", {}},
        {E::Item, u"findbtn", key::find_menu, Qt::CTRL | Qt::Key_F},
        {E::Item, u"replacebtn", key::replace_menu, Qt::CTRL | Qt::Key_H},
        {E::Menu, u"tools", key::tools_menu},
        {E::Item, u"optionsbtn", key::options_menu, QKeyCombination(Qt::Key_F2)},
        {E::Menu, u"help", key::help_menu},
        {E::Item, u"aboutbtn", key::about_menu, QKeyCombination(Qt::Key_F1)},
        {E::Separator, u"bar4", {}},
        {E::Item, u"officialsite", key::officialsite_menu, Qt::CTRL | Qt::Key_W},
        {E::Item, u"manual", key::manual_menu},
    };
    return entries;
}

void buildMainMenu(QMainWindow &window) {
    // Set by the first entry, a Menu; an item or separator placed before it would use a null
    // pointer.
    QMenu *menu = nullptr;
    for (const MenuEntry &entry : mainMenuEntries()) {
        switch (entry.kind) {
        case MenuEntry::Menu:
            menu = window.menuBar()->addMenu(QString());
            menu->setObjectName(entry.name.toString());
            // The menu's own action gets a different name: "file" names the menu and "fileMenu"
            // its action.
            menu->menuAction()->setObjectName(entry.name.toString() + u"Menu"_s);
            break;
        case MenuEntry::Separator:
            menu->addSeparator()->setObjectName(entry.name.toString());
            break;
        case MenuEntry::Item: {
            // The window is the parent, which is what lets menuAction look among direct children
            // only.
            auto *action = new QAction(&window);
            action->setObjectName(entry.name.toString());
            // Redo is the one entry with an alternate: Ctrl+Y comes first and is the one the menu
            // shows, while Ctrl+Shift+Z works too.
            if (entry.alternate == QKeyCombination())
                action->setShortcut(QKeySequence(entry.shortcut));
            else
                action->setShortcuts({QKeySequence(entry.shortcut), QKeySequence(entry.alternate)});
            action->setShortcutContext(Qt::WindowShortcut);
            menu->addAction(action);
            window.addAction(action);
            break;
        }
        }
    }
}

void applyMenuTitles(QMainWindow &window, const StringTable &strings) {
    for (const MenuEntry &entry : mainMenuEntries()) {
        if (entry.kind == MenuEntry::Menu) {
            // The menus are children of the menu bar, so this search goes through all descendants
            // of the window. buildMainMenu must have run, or there is no menu to find.
            auto *menu = window.findChild<QMenu *>(entry.name.toString());
            menu->setTitle(strings.text(entry.captionKey));
        }
    }
}

void applyItemCaptions(QMainWindow &window, const StringTable &strings) {
    for (const MenuEntry &entry : mainMenuEntries()) {
        // Items without a caption key, the recent tables, keep the text set elsewhere. Undo and
        // redo get their plain captions here, so MainWindow calls showHistorySteps afterwards to
        // add the step names again.
        if (entry.kind == MenuEntry::Item && !entry.captionKey.isEmpty())
            menuAction(window, entry.name)->setText(strings.text(entry.captionKey));
    }
}

QAction *menuAction(const QMainWindow &window, QStringView name) {
    // Gives a null pointer for an unknown name. Separators are children of their menu, so they are
    // not found here.
    return window.findChild<QAction *>(name.toString(), Qt::FindDirectChildrenOnly);
}

} // namespace velmora
