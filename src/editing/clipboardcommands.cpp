#include "clipboardcommands.h"

#include "clipboardforms.h"
#include "editcommands.h"

#include "table/commands/insertentriescommand.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

using namespace Qt::StringLiterals;

namespace velmora {

std::vector<qsizetype> ClipboardCommands::copySelected(bool withTitles) {
    std::vector<qsizetype> rows = m_context.listView->selectedEntries();
    if (rows.empty())
        return rows;
    const ClipboardForms forms = ClipboardForms::build(m_context.model->table(), rows, withTitles,
                                                       ClipboardForms::platformLineEnd());
    auto *data = new QMimeData;
    data->setText(QString::fromUtf8(forms.text));
    data->setData(u"text/html"_s, forms.html);
    QGuiApplication::clipboard()->setMimeData(data);
    return rows;
}

void ClipboardCommands::copy() {
    copySelected(false);
}

void ClipboardCommands::copyWithTitles() {
    copySelected(true);
}

void ClipboardCommands::cut() {
    m_edit.deleteEntries(copySelected(false));
}

void ClipboardCommands::paste() {
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasText())
        return;
    PastedRows pasted = PastedRows::fromText(data->text().toUtf8());
    if (pasted.rows.empty())
        return;
    TableModel &model = *m_context.model;
    QStringList added;
    for (int c = model.table().columnCount(); c < pasted.widest; ++c)
        added.append(QString::number(c + 1));
    const qsizetype selected = m_context.listView->selectedEntry();
    const qsizetype row = selected < 0 ? model.table().entryCount() : selected + 1;
    const auto count = qsizetype(pasted.rows.size());
    model.push(
        new InsertEntriesCommand(model, key::paste_step, row, std::move(pasted.rows), added));
    m_context.listView->selectEntries(row, count);
    if (!added.isEmpty())
        m_context.prompts->messageBox(
            m_context.kept->text(key::pastecolumns_msgbox).arg(added.size()), msgbox::information);
}

} // namespace velmora
