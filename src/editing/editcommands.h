#pragma once

#include "sorting/sorting.h"
#include "table/windowcontext.h"

#include <functional>
#include <optional>
#include <vector>

class QDialog;

namespace velmora {

// The Edit menu's commands and the column-title click, over the main window's
// table view. The main window only wires its menu items to these.
class EditCommands {
public:
    // Shows a dialog and returns when it has closed.
    using DialogRunner = std::function<void(QDialog &)>;

    explicit EditCommands(WindowContext &context) : m_context(context) {}

    void addColumn();               // newcolumn
    void deleteSelectedEntry();     // deleteentry: every selected entry, one question
    void deleteAllEntries();        // deleteall
    void addEntry();                // newentrybtn: opens the new-entry dialog
    void insertEntry();             // insertentrybtn: a blank entry after the current one
    void selectAllEntries();        // selectallbtn
    void editSelectedEntry();       // editentrybtn: opens the edit-entry dialog
    void editColumnTitle();         // editcolumntitlebtn
    void deleteColumn();            // deletecolumnbtn
    void columnClicked(int column); // sorts by that column (0 = first)

    // Deletes the entries at `rows` (rising) without asking, as one step, and selects
    // the entry that took the first one's place, or the new last one.
    void deleteEntries(const std::vector<qsizetype> &rows);

    // Replaces the modal run of the dialogs (tests drive them without a modal loop).
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

private:
    bool warnIfNoEntries();
    // Asks with a Yes/No box of kept texts; true only for Yes.
    bool confirmed(QStringView promptKey, QStringView titleKey);
    void runDialog(QDialog &dialog);
    QWidget *dialogParent() const;

    WindowContext &m_context;
    DialogRunner m_runDialog;
    std::optional<SortedOrder> m_lastSort; // the order the last click left
};

} // namespace velmora
