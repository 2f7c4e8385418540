#pragma once

#include <QStringView>
#include <QUndoCommand>

namespace velmora {

class TableModel;

// One step of the undo history over the one table. The step's text is the
// string-table key that names it in the Undo and Redo captions.
//
// Undo also gives back whether the table fitted Windows-1252 before the step, so
// that a save after it writes the bytes it would have written before.
class TableCommand : public QUndoCommand {
public:
    TableCommand(TableModel &model, QStringView stepKey);

    void redo() final;
    void undo() final;

    // Memory the step holds beyond the table (texts or orders it keeps).
    qint64 heldBytes() const { return m_heldBytes; }

protected:
    // Makes the change; after an undo, makes it again exactly as the first time.
    virtual void apply() = 0;
    virtual void revert() = 0;

    TableModel &model() { return m_model; }
    void setHeldBytes(qint64 bytes) { m_heldBytes = bytes; }

private:
    TableModel &m_model;
    qint64 m_heldBytes = 0;
    bool m_applied = false;
    bool m_fitsBefore = true;
    bool m_fitsAfter = true;
};

} // namespace velmora
