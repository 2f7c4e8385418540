#include "editcommands.h"

#include "deletecolumndialog.h"
#include "editcolumndialog.h"
#include "entrydialog.h"
#include "sorting.h"

namespace velmora {

bool EditCommands::warnIfNoEntries() {
    if (m_context.model->table().entryCount() > 0)
        return false;
    m_context.prompts->messageBox(m_context.kept->text(key::error_msgbox), msgbox::warning);
    return true;
}

bool EditCommands::confirmed(QStringView promptKey, QStringView titleKey) {
    const int answer = m_context.prompts->messageBox(
        m_context.kept->text(promptKey), msgbox::confirmation, m_context.kept->text(titleKey));
    return answer == msgbox::resultYes;
}

QWidget *EditCommands::dialogParent() const {
    return m_context.listView ? m_context.listView->window() : nullptr;
}

void EditCommands::runDialog(QDialog &dialog) {
    if (m_runDialog)
        m_runDialog(dialog);
    else
        dialog.exec();
}

void EditCommands::addColumn() {
    const QString title = m_context.prompts->inputBox(m_context.kept->text(key::newcolumnprompt),
                                                      m_context.kept->text(key::newcolumntitle));
    if (title.isEmpty())
        return;
    m_context.model->addColumn(title);
}

void EditCommands::deleteSelectedEntry() {
    if (warnIfNoEntries())
        return;
    // Without a selected entry there is nothing to delete, and nothing to ask.
    const qsizetype row = m_context.listView->selectedEntry();
    if (row < 0)
        return;
    if (!confirmed(key::deleteentryprompt, key::deleteentrytitle))
        return;
    m_context.model->removeEntry(row);
    // The next entry takes the selection, or the new last one.
    const qsizetype count = m_context.model->table().entryCount();
    if (count > 0)
        m_context.listView->selectEntry(std::min(row, count - 1));
}

void EditCommands::deleteAllEntries() {
    if (warnIfNoEntries())
        return;
    if (!confirmed(key::deleteentriesprompt, key::deleteentriestitle))
        return;
    m_context.model->removeAllEntries();
}

void EditCommands::addEntry() {
    EntryDialog dialog(m_context, EntryDialog::Mode::New, -1, dialogParent());
    runDialog(dialog);
    // A first entry becomes the selected one, so that Edit and Delete have an entry.
    const qsizetype count = m_context.model->table().entryCount();
    if (count > 0 && m_context.listView->selectedEntry() < 0)
        m_context.listView->selectEntry(count - 1);
}

void EditCommands::editSelectedEntry() {
    if (warnIfNoEntries())
        return;
    qsizetype row = m_context.listView->selectedEntry();
    if (row < 0) {
        // The selection was cleared by hand: edit the entry holding the focus
        // (or the first) and show it selected, so the user sees which one it is.
        const QModelIndex current = m_context.listView->currentIndex();
        row = current.isValid() ? current.row() : 0;
        m_context.listView->selectEntry(row);
    }
    EntryDialog dialog(m_context, EntryDialog::Mode::Edit, row, dialogParent());
    runDialog(dialog);
}

void EditCommands::editColumnTitle() {
    EditColumnDialog dialog(m_context, dialogParent());
    runDialog(dialog);
}

void EditCommands::deleteColumn() {
    DeleteColumnDialog dialog(m_context, dialogParent());
    runDialog(dialog);
}

void EditCommands::columnClicked(int column) {
    TableView &view = *m_context.listView;
    TableModel &model = *m_context.model;
    // One repaint for the whole reordering.
    const bool updates = view.updatesEnabled();
    view.setUpdatesEnabled(false);

    // Every click flips the direction, whichever column it is on.
    view.setSortOrder((view.sortOrder() + 1) % 2);
    view.setSortKey(column);
    view.setSorted(true);
    const bool descending = view.sortOrder() == 1;
    const Table &table = model.table();
    if (column >= 0 && column < table.columnCount() && table.entryCount() > 1)
        model.reorder(sortPermutation(table, column, descending));

    view.setUpdatesEnabled(updates);
    view.viewport()->update();
}

} // namespace velmora
