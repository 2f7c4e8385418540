/*
 * Runs a step's change and keeps the table's Windows-1252 state in line with it: the first redo()
 * records the state before and after, later runs restore it.
 */
#include "tablecommand.h"

#include "table/tablemodel.h"

namespace velmora {

TableCommand::TableCommand(TableModel &model, QStringView stepKey) : m_model(model) {
    setText(stepKey.toString());
}

void TableCommand::redo() {
    if (!m_applied) {
        m_fitsBefore = m_model.table().fitsWindows1252();
        apply();
        m_fitsAfter = m_model.table().fitsWindows1252();
        m_applied = true;
        return;
    }
    // The recorded state is set after the change, so that it has the last word.
    apply();
    m_model.setFitsWindows1252(m_fitsAfter);
}

void TableCommand::undo() {
    revert();
    m_model.setFitsWindows1252(m_fitsBefore);
}

} // namespace velmora
