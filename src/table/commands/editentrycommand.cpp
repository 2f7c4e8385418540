/*
 * Sets an entry's texts on the first run; later runs only switch the row between the references
 * taken before and after it.
 */
#include "editentrycommand.h"

#include "settings/stringkeys.h"
#include "table/tablemodel.h"

namespace velmora {

// With before [a] and set [b, "", c] the result is [b, "", c]: the empty second text adds nothing
// by itself, and the third one pads the gap. Within the texts already held, an empty one does
// clear its field.
QStringList EditEntryCommand::withTextsSet(const QStringList &before, const QStringList &set) {
    QStringList after = before;
    for (qsizetype k = 0; k < set.size(); ++k) {
        if (k < after.size()) {
            after[k] = set[k];
        } else if (!set[k].isEmpty()) {
            // The entry held no text for this column: extend it.
            while (after.size() < k)
                after.append(QString());
            after.append(set[k]);
        }
    }
    return after;
}

EditEntryCommand::EditEntryCommand(TableModel &model, qsizetype row, const QStringList &fields)
    : TableCommand(model, key::editentry_step), m_row(row), m_fields(fields),
      m_before(model.table().entryRef(row)) {}

void EditEntryCommand::apply() {
    if (!m_once) {
        model().setFields(m_row, m_fields);
        // Redo puts back this reference instead of storing the texts a second time.
        m_after = model().table().entryRef(m_row);
        m_fields.clear();
        m_once = true;
        return;
    }
    model().setEntryRef(m_row, m_after);
}

void EditEntryCommand::revert() {
    model().setEntryRef(m_row, m_before);
}

} // namespace velmora
