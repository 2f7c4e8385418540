#include "editcommands.h"

#include "platform/backgroundwork.h"

#include "deletecolumndialog.h"
#include "editcolumndialog.h"
#include "entrydialog.h"
#include "sorting/sorting.h"

#include "table/commands/addcolumncommand.h"
#include "table/commands/addentrycommand.h"
#include "table/commands/deleteallentriescommand.h"
#include "table/commands/deletecolumncommand.h"
#include "table/commands/deleteentriescommand.h"
#include "table/commands/deleteentrycommand.h"
#include "table/commands/editentrycommand.h"
#include "table/commands/insertentriescommand.h"
#include "table/commands/renamecolumncommand.h"
#include "table/commands/sortcommand.h"

#include <QItemSelectionModel>

namespace velmora {

namespace {

// From this many entries on, a sort runs on threads of its own while the window keeps
// repainting; smaller tables sort at once, in the click.
constexpr qsizetype backgroundSortMinimum = 200000;

// The sort of a large table, found and prepared on other threads while the window
// repaints. Not finished where the sort failed (out of memory) or the user cancelled it,
// which stops it where it is.
SortOutcome sortInBackground(const std::function<SortOutcome(const WorkStop &)> &sort,
                             const QString &label, QWidget *window) {
    SortOutcome outcome;
    std::atomic<bool> cancelled{false};
    BackgroundWork how{label};
    how.cancelled = &cancelled;
    const bool done = runInBackground(
        window, how, [&](const WorkProgress &) { outcome = sort(WorkStop(cancelled)); });
    if (!done)
        return {};
    return outcome;
}

// The entries whose new places a new order must know for the view (see
// TableModel::keptEntries): its selection's rows get indexes of their own while the
// order changes.
std::optional<std::vector<qsizetype>> entriesTheViewKeeps(const TableView &view,
                                                          const TableModel &model) {
    std::vector<int> rows;
    if (const QItemSelectionModel *selection = view.selectionModel()) {
        for (const QItemSelectionRange &range : selection->selection()) {
            if (qsizetype(rows.size()) + range.height() > Table::WatchedPlaces::most)
                return std::nullopt;
            for (int row = range.top(); row <= range.bottom(); ++row)
                rows.push_back(row);
        }
    }
    return model.keptEntries(rows);
}

} // namespace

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
    m_context.model->push(new AddColumnCommand(*m_context.model, title));
}

void EditCommands::deleteSelectedEntry() {
    if (warnIfNoEntries())
        return;
    // Without a selected entry there is nothing to delete, and nothing to ask.
    const std::vector<qsizetype> rows = m_context.listView->selectedEntries();
    if (rows.empty())
        return;
    if (!confirmed(key::deleteentryprompt, key::deleteentrytitle))
        return;
    deleteEntries(rows);
}

void EditCommands::deleteEntries(const std::vector<qsizetype> &rows) {
    if (rows.empty())
        return;
    TableModel &model = *m_context.model;
    if (rows.size() == 1)
        model.push(new DeleteEntryCommand(model, rows.front()));
    else
        model.push(new DeleteEntriesCommand(model, rows));
    // The next entry takes the selection, or the new last one.
    const qsizetype count = model.table().entryCount();
    if (count > 0)
        m_context.listView->selectEntry(std::min(rows.front(), count - 1));
}

void EditCommands::selectAllEntries() {
    m_context.listView->selectAll();
}

void EditCommands::insertEntry() {
    TableView &view = *m_context.listView;
    TableModel &model = *m_context.model;
    const qsizetype current = view.currentEntry();
    const qsizetype row = current < 0 ? model.table().entryCount() : current + 1;
    model.push(
        new InsertEntriesCommand(model, key::insertentry_step, row, {QStringList{QString()}}));
    // The user types the first text straight into the table.
    view.showCell(row, 0);
    const QModelIndex cell = model.index(model.rowOf(row), 0);
    if (cell.isValid() && model.columnCount() > 0)
        view.edit(cell);
}

void EditCommands::deleteAllEntries() {
    if (warnIfNoEntries())
        return;
    if (!confirmed(key::deleteentriesprompt, key::deleteentriestitle))
        return;
    m_context.model->push(new DeleteAllEntriesCommand(*m_context.model));
}

void EditCommands::addEntry() {
    TableModel &model = *m_context.model;
    EntryDialog dialog(model.table(), m_context.strings(), EntryDialog::Mode::New, -1,
                       dialogParent());
    const qsizetype before = model.table().entryCount();
    runDialog(dialog);
    if (dialog.result() == QDialog::Accepted && !dialog.fieldTexts().isEmpty())
        model.push(new AddEntryCommand(model, dialog.fieldTexts()));
    // The new entry becomes the selected one, in view; without one, the last entry is
    // selected when none is, so that Edit and Delete have an entry.
    const qsizetype count = m_context.model->table().entryCount();
    if (count > before || (count > 0 && m_context.listView->selectedEntry() < 0))
        m_context.listView->selectEntry(count - 1);
}

void EditCommands::editSelectedEntry() {
    if (warnIfNoEntries())
        return;
    // A filter that shows no entry leaves nothing to edit.
    if (m_context.model->rowCount() == 0)
        return;
    qsizetype row = m_context.listView->selectedEntry();
    if (row < 0) {
        // The selection was cleared by hand: edit the entry holding the focus
        // (or the first shown) and show it selected, so the user sees which one it is.
        const QModelIndex current = m_context.listView->currentIndex();
        row = m_context.model->entryAt(current.isValid() ? current.row() : 0);
        m_context.listView->selectEntry(row);
    }
    TableModel &model = *m_context.model;
    EntryDialog dialog(model.table(), m_context.strings(), EntryDialog::Mode::Edit, row,
                       dialogParent());
    runDialog(dialog);
    const Table &table = model.table();
    if (dialog.result() != QDialog::Accepted || row < 0 || row >= table.entryCount())
        return;
    const QStringList before = table.fields(row);
    const QStringList after = EditEntryCommand::withTextsSet(before, dialog.fieldTexts());
    if (after != before)
        model.push(new EditEntryCommand(model, row, after));
}

void EditCommands::editColumnTitle() {
    TableModel &model = *m_context.model;
    EditColumnDialog dialog(model.table(), m_context.strings(), dialogParent());
    runDialog(dialog);
    const int column = dialog.column();
    if (dialog.result() != QDialog::Accepted || column < 0 || column >= model.table().columnCount())
        return;
    // The same title again changes nothing and is no step.
    if (model.table().columnTitle(column) != Table::storableText(dialog.title()))
        model.push(new RenameColumnCommand(model, column, dialog.title()));
}

void EditCommands::deleteColumn() {
    TableModel &model = *m_context.model;
    DeleteColumnDialog dialog(model.table(), m_context.strings(), dialogParent());
    runDialog(dialog);
    const int column = dialog.column();
    if (dialog.result() == QDialog::Accepted && column >= 0 && column < model.table().columnCount())
        model.push(new DeleteColumnCommand(model, column));
}

void EditCommands::columnClicked(int column) {
    TableView &view = *m_context.listView;
    TableModel &model = *m_context.model;
    const int oldKey = view.sortKey();
    const Qt::SortOrder oldOrder = view.sortOrder();
    const bool wasSorted = view.sorted();
    // Every click flips the direction, whichever column it is on.
    view.setSortOrder(view.sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder
                                                             : Qt::AscendingOrder);
    view.setSortKey(column);
    view.setSorted(true);
    const bool descending = view.sortOrder() == Qt::DescendingOrder;
    const Table &table = model.table();
    if (column < 0 || column >= table.columnCount() || table.entryCount() < 2)
        return;

    // A table the last sort left as it was, sorted by this column as it sorts now, is
    // turned around by that sort's runs of equal entries: the same order as a sort.
    const SortKey key = sortKeyOf(table, column);
    const bool turnsAround =
        m_lastSort && m_lastSort->turnsInto(key, descending, model.changeCount());
    std::optional<SortedOrder> last = std::move(m_lastSort);
    m_lastSort.reset();
    const std::optional<std::vector<qsizetype>> kept = entriesTheViewKeeps(view, model);
    const auto sort = [&](const WorkStop &stop) {
        return turnsAround ? reversedOutcome(table, last->same, stop, kept)
                           : sortOutcome(table, column, descending, stop, kept);
    };
    // A large table keeps its window repainting while it sorts and while the new
    // order is made; putting it in is one layout change, so one repaint, either way.
    // A sort that fails leaves the order as it was.
    const auto apply = [&](SortOutcome outcome) {
        if (!outcome.finished)
            return;
        if (outcome.change)
            model.push(new SortCommand(model, std::move(*outcome.change)));
        m_lastSort = SortedOrder{model.changeCount(), key, descending, std::move(outcome.same)};
    };
    if (table.entryCount() >= backgroundSortMinimum) {
        SortOutcome outcome = sortInBackground(sort,
                                               m_context.strings().text(key::sorting_progress) +
                                                   u'\n' + table.columnTitle(column),
                                               dialogParent());
        if (outcome.finished) {
            apply(std::move(outcome));
            return;
        }
        m_lastSort = std::move(last);
        // Nothing happened, so the next click acts as this one would have.
        view.setSortKey(oldKey);
        view.setSortOrder(oldOrder);
        view.setSorted(wasSorted);
        return;
    }
    const bool updates = view.updatesEnabled();
    view.setUpdatesEnabled(false);
    apply(sort(WorkStop()));
    view.setUpdatesEnabled(updates);
    view.viewport()->update();
}

} // namespace velmora
