#include "findcommands.h"

#include "app/windowcontext.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QHeaderView>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// A search shows its progress once it has run this long.
constexpr int progressDelayMs = 200;
constexpr int progressIntervalMs = 100;

} // namespace

FindCommands::FindCommands(WindowContext &context, FindBar &bar, QObject *parent)
    : QObject(parent), m_context(context), m_bar(bar), m_controller(*context.model) {
    m_bar.applyTexts(m_context.strings());
    updateColumns();
    TableModel *model = m_context.model;
    connect(model, &TableModel::headerDataChanged, this, &FindCommands::updateColumns);
    connect(model, &TableModel::columnsInserted, this, &FindCommands::updateColumns);
    connect(model, &TableModel::columnsRemoved, this, &FindCommands::updateColumns);
    connect(model, &TableModel::modelReset, this, &FindCommands::updateColumns);

    connect(&m_bar, &FindBar::queryChanged, this, &FindCommands::queryChanged);
    connect(&m_bar, &FindBar::nextRequested, this, &FindCommands::next);
    connect(&m_bar, &FindBar::previousRequested, this, &FindCommands::previous);
    connect(&m_bar, &FindBar::closed, this,
            [this] { m_context.listView->setFocus(Qt::OtherFocusReason); });
    connect(&m_controller, &FindController::started, this,
            [this] { m_progress.start(progressDelayMs); });
    connect(&m_controller, &FindController::finished, this, &FindCommands::searchFinished);
    connect(&m_progress, &QTimer::timeout, this, &FindCommands::showProgress);
}

void FindCommands::find() {
    m_bar.open(false);
    queryChanged();
}

void FindCommands::replace() {
    m_bar.open(true);
    queryChanged();
}

void FindCommands::next() {
    if (!m_bar.isVisible())
        return find();
    go(true);
}

void FindCommands::previous() {
    if (!m_bar.isVisible())
        return find();
    go(false);
}

void FindCommands::updateColumns() {
    const Table &table = m_context.model->table();
    QStringList titles;
    for (int c = 0; c < table.columnCount(); ++c)
        titles.append(table.columnTitle(c));
    m_bar.setColumns(titles);
}

void FindCommands::queryChanged() {
    m_pendingSteps = 0;
    m_controller.setQuery(m_bar.query());
    if (!m_controller.isRunning())
        showStatus();
}

void FindCommands::searchFinished() {
    m_progress.stop();
    showStatus();
    // Enter pressed while the search ran goes where it asked, now that it knows.
    const int steps = std::exchange(m_pendingSteps, 0);
    if (steps != 0)
        go(steps > 0);
}

void FindCommands::showProgress() {
    if (!m_controller.isRunning()) {
        m_progress.stop();
        return;
    }
    m_progress.setInterval(progressIntervalMs);
    const qsizetype total = std::max<qsizetype>(1, m_context.model->table().entryCount());
    const int percent = int(std::min<qsizetype>(100, m_controller.progress() * 100 / total));
    m_bar.setStatus(m_context.strings().text(key::findsearching) + u' ' +
                    QLocale().toString(percent) + u'%');
}

void FindCommands::showStatus(const QString &note) {
    const StringTable strings = m_context.strings();
    const FindQuery &query = m_controller.query();
    if (query.text.isEmpty()) {
        m_bar.setStatus(strings.text(key::findnotext));
        return;
    }
    if (!m_controller.error().isEmpty()) {
        m_bar.setStatus(strings.text(key::findinvalid).arg(m_controller.error()), true);
        return;
    }
    const std::vector<qsizetype> &matches = m_controller.matches();
    if (matches.empty()) {
        m_bar.setStatus(strings.text(key::findnomatch));
        return;
    }
    const QLocale locale;
    const qsizetype at = m_controller.matchIndex(m_context.listView->currentEntry());
    QString text =
        at >= 0 ? strings.text(key::findcount)
                      .arg(locale.toString(at + 1), locale.toString(qsizetype(matches.size())))
                : strings.text(key::findtotal).arg(locale.toString(qsizetype(matches.size())));
    if (!note.isEmpty())
        text += u" \u2013 "_s + note;
    m_bar.setStatus(text);
}

void FindCommands::go(bool forward) {
    if (m_controller.isRunning()) {
        m_pendingSteps += forward ? 1 : -1;
        return;
    }
    TableView &view = *m_context.listView;
    const std::optional<FindController::Step> step =
        m_controller.step(view.currentEntry(), forward);
    if (!step) {
        showStatus();
        return;
    }
    const Table &table = m_context.model->table();
    const int column = std::max(
        0, m_controller.matcher().matchingColumn(table.rawLine(step->row), table.columnCount()));
    view.showCell(step->row, column);
    showStatus(step->wrapped ? m_context.strings().text(forward ? key::findwrappedtop
                                                                : key::findwrappedbottom)
                             : QString());
}

} // namespace velmora
