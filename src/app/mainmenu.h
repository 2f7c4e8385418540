#pragma once

#include "settings/stringtable.h"

#include <QKeyCombination>
#include <QStringView>

#include <vector>

class QAction;
class QMainWindow;

namespace velmora {

// One entry of the main window's menu bar: a top-level menu, an item or a
// separator (no caption key). Names are the object names of menus and actions; an
// item without a caption key gets its caption elsewhere (the recent tables).
struct MenuEntry {
    enum Kind { Menu, Item, Separator } kind;
    QStringView name;
    QStringView captionKey;
    QKeyCombination shortcut = {};
    QKeyCombination alternate = {}; // a second shortcut, not shown in the menu
};

// The menu bar, in display order.
const std::vector<MenuEntry> &mainMenuEntries();

// Builds the menu bar into `window`, with every action also added to the window, so
// that its shortcuts work wherever the focus is inside it. Captions are left empty.
void buildMainMenu(QMainWindow &window);

// Set the captions of the top-level menus, and of the items, from the string table.
void applyMenuTitles(QMainWindow &window, const StringTable &strings);
void applyItemCaptions(QMainWindow &window, const StringTable &strings);

// The action named `name` (an item of the menu bar).
QAction *menuAction(const QMainWindow &window, QStringView name);

} // namespace velmora
