#include "mainwindow.h"

#include "about/aboutdialog.h"
#include "editing/clipboardcommands.h"
#include "editing/columntypemenu.h"
#include "editing/editcommands.h"
#include "findcommands.h"
#include "mainmenu.h"
#include "printing/printtable.h"
#include "recentfilecommands.h"
#include "settings/fixedtexts.h"
#include "settings/languagecheck.h"
#include "settings/optionsdialog.h"
#include "settings/settings.h"
#include "table/csvfile.h"
#include "table/filecommands.h"
#include "table/recoverycopy.h"
#include "table/tableio.h"
#include "table/tablemodel.h"
#include "table/tableview.h"
#include "windowsettings.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenuBar>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QSessionManager>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <functional>
#include <tuple>
#include <utility>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// The table view's size at design, in pixels: 8655 x 6135 twips; the status bar
// adds 375 twips below it.
constexpr int designWidth = 577;
constexpr int designHeight = 409 + 25;

// How long after start-up a minimised window is kept minimised against a window
// manager that maps it normal.
constexpr int keepMinimisedMs = 2000;

enum Panel { ColumnsPanel = 1, EntriesPanel, PathPanel, NamePanel, CreditPanel };

// The first local file among dropped data, or the empty text.
QString droppedFile(const QMimeData *data) {
    if (!data || !data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            return url.toLocalFile();
    }
    return {};
}

} // namespace

MainWindow::MainWindow(const QString &programFolder, Prompts &prompts, QWidget *parent)
    : QMainWindow(parent), m_paths(ProgramPaths::forFolder(programFolder)), m_prompts(prompts) {
    buildWindow();
    m_context.listView = m_listView;
    m_context.model = m_model;
    m_context.fields = &m_fields;
    m_context.kept = &m_kept;
    m_context.prompts = &m_prompts;
    m_context.programFolder = m_paths.programFolder;
    m_context.languagesPath = m_paths.languagesFolder;
    m_edit = std::make_unique<EditCommands>(m_context);
    m_clipboard = std::make_unique<ClipboardCommands>(m_context, *m_edit);
    m_files = new FileCommands(m_context, m_paths.fileDialogFolder, this);
    m_find = new FindCommands(m_context, *m_findBar, this);
    m_recent = new RecentFileCommands(*this, m_context, *m_files, m_paths);
    wireMenu();
    startUp();
}

MainWindow::~MainWindow() {
    // The history empties itself as it goes, after the menus it would update and
    // before the recovery copy, which must not take that for a save.
    m_model->history().disconnect();
    // The dialog reads this window's state; it must not outlive it.
    delete m_options.data();
}

void MainWindow::buildWindow() {
    setObjectName(u"principal"_s);
    // The change marker shows while the table differs from its clean point.
    setWindowTitle(fixedtexts::programTitle.toString() + u"[*]"_s);
    setAcceptDrops(true);

    // The view before the model, so that the view goes first when the window does.
    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    m_listView = new TableView(central);
    m_listView->setObjectName(u"ListView1"_s);
    layout->addWidget(m_listView);
    m_findBar = new FindBar(central);
    layout->addWidget(m_findBar);
    setCentralWidget(central);
    m_model = new TableModel(this);
    m_listView->setTableModel(m_model);

    statusBar()->setObjectName(u"StatusBar1"_s);
    m_panels = std::make_unique<StatusPanels>(*statusBar());
    buildMainMenu(*this);
    resize(designWidth, designHeight + menuBar()->sizeHint().height());
}

void MainWindow::wireMenu() {
    const std::pair<QStringView, std::function<void()>> handlers[] = {
        {u"newtable", [this] { m_files->newTable(); }},
        {u"opentable", [this] { m_files->openTable(); }},
        {u"savetable", [this] { m_files->saveTable(); }},
        {u"savetableas", [this] { m_files->saveTableAs(); }},
        {u"printtable", [this] { printTable(); }},
        {u"printpreview",
         [this] { previewTablePrint(*m_listView, m_prompts, m_context.strings()); }},
        {u"closebtn", [this] { closeWithoutSaving(); }},
        {u"undo", [this] { m_model->history().undo(); }},
        {u"redo", [this] { m_model->history().redo(); }},
        {u"newcolumn", [this] { m_edit->addColumn(); }},
        {u"cutbtn", [this] { m_clipboard->cut(); }},
        {u"copybtn", [this] { m_clipboard->copy(); }},
        {u"copywithtitlesbtn", [this] { m_clipboard->copyWithTitles(); }},
        {u"pastebtn", [this] { m_clipboard->paste(); }},
        {u"selectallbtn", [this] { m_edit->selectAllEntries(); }},
        {u"newentrybtn", [this] { m_edit->addEntry(); }},
        {u"insertentrybtn", [this] { m_edit->insertEntry(); }},
        {u"editentrybtn", [this] { m_edit->editSelectedEntry(); }},
        {u"editcolumntitlebtn", [this] { m_edit->editColumnTitle(); }},
        {u"deletecolumnbtn", [this] { m_edit->deleteColumn(); }},
        {u"deleteentry", [this] { m_edit->deleteSelectedEntry(); }},
        {u"deleteall", [this] { m_edit->deleteAllEntries(); }},
        {u"findbtn", [this] { m_find->find(); }},
        {u"replacebtn", [this] { m_find->replace(); }},
        {u"optionsbtn", [this] { showOptions(); }},
        {u"aboutbtn", [this] { showAbout(); }},
        {u"officialsite", [this] { openOfficialSite(m_prompts, m_context.strings()); }},
        {u"manual", [this] { openManual(); }},
    };
    for (const auto &[name, handler] : handlers)
        connect(menuAction(*this, name), &QAction::triggered, this, handler);
    connect(m_listView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { m_edit->columnClicked(column); });
    installColumnTypeMenu(*m_listView);
    menuAction(*this, u"manual")->setVisible(!m_paths.manualFile.isEmpty());
    // F3 and Shift+F3 walk the matches; they have no menu item of their own.
    for (const auto &[name, keys, step] :
         {std::tuple{u"findnextbtn"_s, QKeySequence(Qt::Key_F3), &FindCommands::next},
          std::tuple{u"findpreviousbtn"_s, QKeySequence(Qt::SHIFT | Qt::Key_F3),
                     &FindCommands::previous}}) {
        auto *walk = new QAction(this);
        walk->setObjectName(name);
        walk->setShortcut(keys);
        addAction(walk);
        connect(walk, &QAction::triggered, m_find, step);
    }
    connect(m_model, &TableModel::countsChanged, this, &MainWindow::showCounts);
    connect(m_model, &TableModel::countsChanged, this, &MainWindow::showClipboardCommands);
    connect(m_model, &QAbstractItemModel::modelReset, this, &MainWindow::showClipboardCommands);
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::showClipboardCommands);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &MainWindow::showClipboardCommands);
    showClipboardCommands();
    connect(m_files, &FileCommands::currentFileChanged, this, &MainWindow::showCurrentFile);
    const QUndoStack &history = m_model->history();
    connect(&history, &QUndoStack::indexChanged, this, [this] {
        m_answeredForSession = false;
        showHistorySteps();
    });
    connect(&history, &QUndoStack::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });
    connect(qApp, &QGuiApplication::commitDataRequest, this, &MainWindow::commitData);
}

void MainWindow::startUp() {
    // Nothing here reports or stops: a setting that cannot be used leaves its target
    // as designed, and a missing language file gives the built-in texts.
    applySettings(Settings::read(m_paths.settingsReadFile), *this, *m_listView, m_fields);
    applyTexts();
    showFileName();
    runLanguageCheck();
    showCounts();
}

void MainWindow::applyTexts() {
    const StringTable strings = m_context.strings();
    applyMenuTitles(*this, strings);
    for (QStringView key : KeptTexts::keys)
        m_kept.keep(key, strings.text(key));
    for (QStringView key : KeptTexts::moreKeys)
        m_kept.keep(key, strings.text(key));
    applyItemCaptions(*this, strings);
    showHistorySteps();
    m_panels->setText(CreditPanel, strings.text(key::bycorvane));
    m_panels->setText(PathPanel, m_files->pathPanelText());
}

void MainWindow::runLanguageCheck() {
    switch (checkLanguageFile(m_context.languagesFolder(), m_fields.languageName)) {
    case LanguageFileState::Present:
        makeOptionsDialog();
        m_options->clearLoadError();
        break;
    case LanguageFileState::Missing:
        makeOptionsDialog();
        m_options->markLoadError();
        break;
    case LanguageFileState::EnglishBuiltIn:
        break;
    }
}

void MainWindow::showAtStart() {
    // Centre the normal geometry, then show in the state the settings gave. A
    // minimised window is shown minimised straight away: set back to normal first,
    // it would flash up and could stay normal.
    const Qt::WindowStates state = windowState();
    const bool minimised = state & Qt::WindowMinimized;
    if (!minimised)
        setWindowState(Qt::WindowNoState);
    if (const QScreen *display = screen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(display->availableGeometry().center());
        move(frame.topLeft());
    }
    if (minimised) {
        showMinimized();
        // Some window managers map a new window normal whatever its state asks; it is
        // minimised again once mapped, unless it is the user who brought it up.
        m_keepMinimised.setRemainingTime(keepMinimisedMs);
        return;
    }
    setWindowState(state);
    show();
}

void MainWindow::changeEvent(QEvent *event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || isMinimized() || m_keepMinimised.hasExpired())
        return;
    m_keepMinimised = QDeadlineTimer();
    QTimer::singleShot(0, this, &QWidget::showMinimized);
}

bool MainWindow::event(QEvent *event) {
    // Input means the user has the window up: leave it as it is.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        if (!isMinimized())
            m_keepMinimised = QDeadlineTimer();
        break;
    default:
        break;
    }
    return QMainWindow::event(event);
}

void MainWindow::openTableFile(const QString &path) {
    if (m_files->mayDropChanges())
        m_files->openFile(QFileInfo(path).absoluteFilePath());
}

void MainWindow::keepRecoveryCopies(const QString &folder) {
    m_recovery = new RecoveryCopy(*m_model, folder, this);
    offerLeftBehindCopy();
    m_recovery->setOrigin(m_files->filePath());
    const QUndoStack &history = m_model->history();
    connect(&history, &QUndoStack::indexChanged, m_recovery, [this] {
        if (!m_model->history().isClean())
            m_recovery->noteChange();
    });
    connect(&history, &QUndoStack::cleanChanged, m_recovery, [this](bool clean) {
        if (clean)
            m_recovery->settle();
    });
    connect(m_files, &FileCommands::changesSettled, m_recovery, &RecoveryCopy::settle);
    connect(m_files, &FileCommands::currentFileChanged, m_recovery,
            [this] { m_recovery->setOrigin(m_files->filePath()); });
    if (!history.isClean())
        m_recovery->noteChange();
}

void MainWindow::offerLeftBehindCopy() {
    const std::optional<RecoveryCopy::LeftBehind> copy = m_recovery->findLeftBehind();
    if (!copy)
        return;
    const QString name = copy->origin.isEmpty() ? fixedtexts::defaultFileName.toString()
                                                : QFileInfo(copy->origin).fileName();
    enum { Restore, Discard };
    const int answer =
        m_prompts.choose(m_kept.text(key::recoveryprompt).arg(name), QString(),
                         {m_kept.text(key::recoveryrestore), m_kept.text(key::recoverydiscard)});
    if (answer != Restore) {
        RecoveryCopy::discard(*copy);
        return;
    }
    const FileResult read = readQuietly(*m_listView, copy->table);
    m_model->history().clear();
    if (!read) {
        // Never lost silently: the copy stays, renamed, and the table starts empty.
        const QString aside = RecoveryCopy::keepAside(*copy);
        m_model->resetWith([](Table &table) { table.clear(); });
        m_prompts.messageBox(
            m_kept.text(key::recoveryunreadable)
                    .arg(QDir::toNativeSeparators(copy->table), QDir::toNativeSeparators(aside)) +
                u"\n\n"_s + read.error,
            msgbox::failure);
        return;
    }
    // The restored table belongs to its file and is changed until saved; a CSV file's
    // table saves back in that file's form, which the copy does not keep.
    if (csvfile::isCsvPath(copy->origin))
        m_model->resetWith([&](Table &table) { csvfile::takeFormatOf(copy->origin, table); });
    m_files->adoptFile(copy->origin);
    m_recovery->adopt(*copy);
    m_model->history().resetClean();
    m_listView->selectEntry(0);
}

void MainWindow::showCounts() {
    m_panels->setText(ColumnsPanel, m_kept.text(key::columnsamount) + u' ' +
                                        QString::number(m_model->table().columnCount()));
    m_panels->setText(EntriesPanel, m_kept.text(key::entriesamount) + u' ' +
                                        QString::number(m_model->table().entryCount()));
}

void MainWindow::showCurrentFile() {
    m_panels->setText(PathPanel, m_files->pathPanelText());
    showFileName();
}

void MainWindow::showFileName() {
    const QString name = m_files->namePanelText();
    m_panels->setText(NamePanel, name);
    // Screen readers name the table by its file, as the status bar does.
    m_listView->setAccessibleName(name);
}

void MainWindow::showHistorySteps() {
    const QUndoStack &history = m_model->history();
    const auto show = [this](QStringView name, QStringView captionKey, bool enabled,
                             const QString &stepKey) {
        QAction *item = menuAction(*this, name);
        item->setEnabled(enabled);
        item->setText(enabled ? m_kept.text(captionKey) + u' ' + m_kept.text(stepKey)
                              : m_kept.text(captionKey));
    };
    show(u"undo", key::undo_menu, history.canUndo(), history.undoText());
    show(u"redo", key::redo_menu, history.canRedo(), history.redoText());
}

void MainWindow::showClipboardCommands() {
    const bool selected = m_clipboard->canCopy();
    for (QStringView name : {u"cutbtn", u"copybtn", u"copywithtitlesbtn"})
        menuAction(*this, name)->setEnabled(selected);
    menuAction(*this, u"pastebtn")->setEnabled(m_clipboard->canPaste());
    menuAction(*this, u"selectallbtn")->setEnabled(m_model->rowCount() > 0);
}

void MainWindow::commitData(QSessionManager &manager) {
    // The desktop session is ending: the same question as the close box.
    if (manager.allowsInteraction()) {
        m_answeredForSession = m_files->mayDropChanges();
        if (!m_answeredForSession)
            manager.cancel();
        manager.release();
    }
}

void MainWindow::writeSettings() {
    // Write failures are lost silently: the program ends either way.
    QDir().mkpath(QFileInfo(m_paths.settingsWriteFile).absolutePath());
    currentSettings(*this, *m_listView, m_fields).write(m_paths.settingsWriteFile);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    // At the end of a session the windows close after the question was answered.
    if (!m_answeredForSession && !m_files->mayDropChanges()) {
        event->ignore();
        m_writeSettingsOnClose = true; // a later close box stores them again
        return;
    }
    if (m_writeSettingsOnClose)
        writeSettings();
    event->accept();
}

void MainWindow::closeWithoutSaving() {
    // Ends the program without storing what changed since start-up.
    m_writeSettingsOnClose = false;
    close();
}

void MainWindow::makeOptionsDialog() {
    m_options = new OptionsDialog(m_context, this);
    connect(m_options, &OptionsDialog::restartRequested, this, &MainWindow::offerRestart);
}

void MainWindow::showOptions() {
    if (!m_options)
        makeOptionsDialog();
    m_options->exec();
    // Closed means gone: the next opening builds the dialog afresh, unmarked.
    delete m_options.data();
    if (std::exchange(m_restartRequested, false))
        restart();
}

void MainWindow::offerRestart() {
    const int answer =
        m_prompts.messageBox(m_context.strings().text(key::restart_msgbox), msgbox::confirmation);
    if (answer != msgbox::resultYes)
        return;
    // Once the dialog is gone: the restart closes this window as its close box does.
    m_restartRequested = true;
    if (m_options)
        m_options->accept();
}

void MainWindow::restart() {
    // Closing stores the settings; the new program reads them, in the new language,
    // and opens the table's file again.
    if (!close())
        return;
    QStringList arguments;
    if (m_files->hasFile())
        arguments << u"--"_s << m_files->filePath();
    if (m_restarter)
        m_restarter(arguments);
    else
        QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

void MainWindow::openManual() {
    if (!m_paths.manualFile.isEmpty())
        openInBrowser(QUrl::fromLocalFile(m_paths.manualFile), m_prompts, m_context.strings());
}

void MainWindow::printTable() {
    printTableView(*m_listView, m_prompts, m_context.strings());
}

void MainWindow::showAbout() {
    AboutDialog dialog(m_context.strings(), m_prompts, this);
    dialog.exec();
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event) {
    if (!droppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event) {
    const QString path = droppedFile(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    openTableFile(path);
}

} // namespace velmora
