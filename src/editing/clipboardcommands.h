#pragma once

#include "table/windowcontext.h"

namespace velmora {

class EditCommands;

// The Edit menu's clipboard commands over the main window's table view: the selected
// entries go to the clipboard in the forms spreadsheets read (see ClipboardForms).
class ClipboardCommands {
public:
    ClipboardCommands(WindowContext &context, EditCommands &edit)
        : m_context(context), m_edit(edit) {}

    void copy();           // copybtn
    void copyWithTitles(); // copywithtitlesbtn
    void cut();            // cutbtn: copies, then deletes the entries as one step
    // pastebtn: the clipboard's rows go in after the selected entry (at the end when
    // none is), as one step, and are selected; rows wider than the table add columns
    // titled by their position, and the user is told.
    void paste();

    // Whether Cut and Copy have entries to take (some are selected), and Paste rows
    // to put in (the clipboard holds text): the menu offers them only then.
    bool canCopy() const;
    bool canPaste() const;

private:
    // Puts the selected entries on the clipboard; returns them (none: nothing done).
    std::vector<qsizetype> copySelected(bool withTitles);

    WindowContext &m_context;
    EditCommands &m_edit;
};

} // namespace velmora
