/*
 * Moves entries between the table view and the system clipboard. The copying commands share one
 * method that builds the text and HTML forms and returns the rows it took, which cut then deletes.
 * Paste parses the clipboard's text into rows, on another thread when it is long, and inserts them
 * with one command.
 */
#include "clipboardcommands.h"

#include "clipboardforms.h"
#include "editcommands.h"
#include "platform/backgroundwork.h"

#include "table/commands/insertentriescommand.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// From this many bytes of text on, Paste reads it on a thread of its own.
constexpr qsizetype backgroundPasteMinimum = qsizetype(1) << 20;

} // namespace

std::vector<qsizetype> ClipboardCommands::copySelected(bool withTitles) {
    std::vector<qsizetype> rows = m_context.listView->selectedEntries();
    if (rows.empty())
        return rows;
    const ClipboardForms forms = ClipboardForms::build(m_context.model->table(), rows, withTitles,
                                                       ClipboardForms::platformLineEnd());
    auto *data = new QMimeData;
    data->setText(QString::fromUtf8(forms.text));
    data->setData(u"text/html"_s, forms.html);
    // The clipboard takes ownership of the data object, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    return rows;
}

bool ClipboardCommands::canCopy() const {
    const QItemSelectionModel *selection = m_context.listView->selectionModel();
    return selection && selection->hasSelection();
}

bool ClipboardCommands::canPaste() const {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

void ClipboardCommands::copy() {
    copySelected(false);
}

void ClipboardCommands::copyWithTitles() {
    copySelected(true);
}

void ClipboardCommands::cut() {
    // Deletes exactly the rows that were copied; with nothing selected the list is empty and
    // deleteEntries returns at once.
    m_edit.deleteEntries(copySelected(false));
}

void ClipboardCommands::paste() {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    // Text and HTML flag are read before the event loop of runInBackground can run, since the
    // clipboard may change during it and data may then no longer be valid.
    const QByteArray text = data->text().toUtf8();
    const bool cells = data->hasHtml();
    PastedRows pasted;
    const auto parse = [&](const WorkProgress &) { pasted = PastedRows::fromText(text, cells); };
    // A long text (tens of thousands of rows) is read while the window repaints.
    if (text.size() < backgroundPasteMinimum)
        parse({});
    else if (!runInBackground(m_context.listView->window(),
                              {m_context.strings().text(key::pasting_progress)}, parse))
        return;
    if (pasted.rows.empty())
        return;
    TableModel &model = *m_context.model;
    QStringList added;
    // A table of 3 columns that gets rows of 5 fields gains columns titled 4 and 5.
    for (int c = model.table().columnCount(); c < pasted.widest; ++c)
        added.append(QString::number(c + 1));
    const qsizetype selected = m_context.listView->selectedEntry();
    const qsizetype row = selected < 0 ? model.table().entryCount() : selected + 1;
    // Counted before the rows are moved into the command, because selectEntries still needs the
    // number afterwards.
    const auto count = qsizetype(pasted.rows.size());
    model.push(
        new InsertEntriesCommand(model, key::paste_step, row, std::move(pasted.rows), added));
    m_context.listView->selectEntries(row, count);
    if (!added.isEmpty())
        m_context.prompts->messageBox(
            m_context.kept->text(key::pastecolumns_msgbox).arg(added.size()), msgbox::information);
}

} // namespace velmora
