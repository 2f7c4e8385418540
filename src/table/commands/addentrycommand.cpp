/*
 * The first run builds the entry from its texts; a redo puts that same entry back by its
 * reference.
 */
#include "addentrycommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

// With 5 entries the new one gets row 5, so the table must not grow or shrink before the first
// run.
AddEntryCommand::AddEntryCommand(TableModel &model, const QStringList &fields)
    : TableCommand(model, key::addentry_step), m_row(model.table().entryCount()), m_fields(fields) {
}

void AddEntryCommand::apply() {
    if (!m_once) {
        model().addEntry(m_fields);
        m_ref = model().table().entryRef(m_row);
        m_fields.clear();
        m_once = true;
        return;
    }
    model().insertEntryRef(m_row, m_ref);
}

void AddEntryCommand::revert() {
    model().removeEntry(m_row);
}

} // namespace velmora
