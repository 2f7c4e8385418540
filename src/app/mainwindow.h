#pragma once

#include "programpaths.h"
#include "settings/hiddenfields.h"
#include "settings/kepttexts.h"
#include "settings/optionsdialog.h"
#include "statuspanels.h"
#include "table/windowcontext.h"

#include <QDeadlineTimer>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QSessionManager;

namespace velmora {

class ClipboardCommands;
class EditCommands;
class FileCommands;
class FindBar;
class FindCommands;
class RecentFileCommands;
class RecoveryCopy;
class TableModel;
class TableView;

// The main window: the table view `ListView1`, the menu bar, the status bar
// `StatusBar1`, the hidden fields and the kept texts. Building it runs the start-up
// (settings, texts, panels, language-file check); closing it writes the settings.
// It only wires its menu items to the commands that hold their logic.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // `programFolder` is where the settings and language files are looked for.
    MainWindow(const QString &programFolder, Prompts &prompts, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Shows the window for the first time, centred, in the state the settings gave.
    void showAtStart();
    // From now on keeps a recovery copy of the changed table in `folder`, after first
    // offering to restore a copy that an earlier run left there.
    void keepRecoveryCopies(const QString &folder);
    RecoveryCopy *recoveryCopy() const { return m_recovery; }
    // Opens a table file as Open table does with a chosen file (command line, drops),
    // after asking what to do with unsaved changes.
    void openTableFile(const QString &path);

    WindowContext &context() { return m_context; }
    TableView *listView() const { return m_listView; }
    const HiddenFields &hiddenFields() const { return m_fields; }
    HiddenFields &hiddenFields() { return m_fields; }
    const KeptTexts &keptTexts() const { return m_kept; }
    const ProgramPaths &paths() const { return m_paths; }
    EditCommands &editCommands() { return *m_edit; }
    FileCommands &fileCommands() { return *m_files; }
    RecentFileCommands &recentFiles() { return *m_recent; }
    // The text of status panel 1 to 5.
    QString panelText(int panel) const { return m_panels->text(panel); }
    // The Options dialog while it exists (hidden from start-up, or open).
    OptionsDialog *optionsDialog() const { return m_options; }
    // The width status panel 1 to 5 is given now, in pixels.
    int panelWidth(int panel) const { return m_panels->width(panel); }

    // Starts the program anew with these arguments, once this window has closed.
    using Restarter = std::function<void(const QStringList &arguments)>;
    // Replaces the start of a new program (tests record the arguments instead).
    void setRestarter(Restarter restarter) { m_restarter = std::move(restarter); }

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildWindow();
    void wireMenu();
    void startUp();
    void applyTexts();
    void runLanguageCheck();
    void writeSettings();
    void showCounts();
    void showCurrentFile();
    void showFileName();
    // Undo and Redo: enabled when there is a step, captions naming it.
    void showHistorySteps();
    // Cut, Copy and Paste offered when they have something to work on.
    void showClipboardCommands();
    void commitData(QSessionManager &manager);
    void offerLeftBehindCopy();

    // Menu handlers that are the window's own; the rest go straight to commands.
    void closeWithoutSaving();
    void showOptions();
    void makeOptionsDialog();
    // The language notice was clicked: asks, then restarts once Options has closed.
    void offerRestart();
    void restart();
    void openManual();
    void printTable();
    void showAbout();

    ProgramPaths m_paths;
    Prompts &m_prompts;
    HiddenFields m_fields;
    KeptTexts m_kept;
    TableModel *m_model = nullptr;
    TableView *m_listView = nullptr;
    std::unique_ptr<StatusPanels> m_panels;
    WindowContext m_context;
    std::unique_ptr<EditCommands> m_edit;
    std::unique_ptr<ClipboardCommands> m_clipboard;
    FileCommands *m_files = nullptr;
    FindBar *m_findBar = nullptr;
    FindCommands *m_find = nullptr;
    RecentFileCommands *m_recent = nullptr;
    RecoveryCopy *m_recovery = nullptr;
    QPointer<OptionsDialog> m_options;
    bool m_writeSettingsOnClose = true;
    // The question before changes are dropped was answered as the session ends.
    bool m_answeredForSession = false;
    bool m_restartRequested = false;
    // Until when a start in the minimised state is held against the window manager.
    QDeadlineTimer m_keepMinimised{0};
    Restarter m_restarter;
};

} // namespace velmora
