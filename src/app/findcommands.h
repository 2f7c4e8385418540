#pragma once

#include "editing/findbar.h"
#include "search/findcontroller.h"

#include <QObject>
#include <QTimer>

namespace velmora {

class TableView;
struct WindowContext;

// The Edit menu's Find and Replace over the find bar: asks the controller, walks
// the matches in the table view, and tells the bar how it went.
class FindCommands : public QObject {
    Q_OBJECT

public:
    FindCommands(WindowContext &context, FindBar &bar, QObject *parent = nullptr);

    void find();     // Ctrl+F
    void replace();  // Ctrl+H
    void next();     // F3, Enter
    void previous(); // Shift+F3, Shift+Enter
    void replaceCurrent();
    void replaceEverywhere();

    FindController &controller() { return m_controller; }

private:
    void queryChanged();
    void searchFinished();
    void go(bool forward);
    void showStatus(const QString &note = QString());
    void showProgress();
    void updateColumns();
    void filterToggled(bool on);
    // Shows only the matches, or every entry, keeping the current entry where it can.
    void applyFilter();

    WindowContext &m_context;
    FindBar &m_bar;
    FindController m_controller;
    QTimer m_progress;
    int m_pendingSteps = 0;   // +1 next, -1 previous, asked while the search ran
    bool m_filterDue = false; // the filter takes the next answer
};

} // namespace velmora
