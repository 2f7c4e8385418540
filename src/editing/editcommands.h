#pragma once

#include "app/windowcontext.h"

namespace velmora {

// The Edit menu's commands and the column-title click, over the main window's
// table view. The main window only wires its menu items to these.
class EditCommands {
public:
    explicit EditCommands(WindowContext &context) : m_context(context) {}

    void addColumn();           // newcolumn
    void deleteSelectedEntry(); // deleteentry
    void deleteAllEntries();    // deleteall
    void addEntry();            // newentrybtn: opens the new-entry dialog
    void editSelectedEntry();   // editentrybtn: opens the edit-entry dialog
    void editColumnTitle();     // editcolumntitlebtn
    void deleteColumn();        // deletecolumnbtn
    void columnClicked(int column); // sorts by that column (0 = first)

private:
    WindowContext &m_context;
};

} // namespace velmora
