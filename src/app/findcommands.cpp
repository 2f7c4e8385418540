/*
 * Carries the find bar's requests to the search controller and brings its answers back to the
 * table view, the filter and the status text. A new query goes through queryChanged; if its search
 * is still running, searchFinished completes the work later, otherwise it is completed at once.
 * Two members bridge that wait: m_pendingSteps holds moves asked for meanwhile, and m_filterDue
 * says that the filter must take the coming matches. Replacing works on a finished answer and
 * pushes its edits to the model as commands.
 */
#include "findcommands.h"

#include "table/commands/replacecommand.h"
#include "table/tablemodel.h"
#include "table/tableview.h"
#include "table/windowcontext.h"

#include <QHeaderView>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// A search shows its progress once it has run this long.
constexpr int progressDelayMs = 200;
// Applies after the first report, so a long search updates the bar at about 200, 300 and 400 ms.
constexpr int progressIntervalMs = 100;

} // namespace

// The context is kept by reference and its model is used at once, so context.model must be set
// before this runs, and listView before the first request.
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
    connect(&m_bar, &FindBar::replaceRequested, this, &FindCommands::replaceCurrent);
    connect(&m_bar, &FindBar::replaceAllRequested, this, &FindCommands::replaceEverywhere);
    connect(&m_bar, &FindBar::filterToggled, this, &FindCommands::filterToggled);
    connect(&m_bar, &FindBar::closed, this, [this] {
        // A closed bar hides no entries.
        m_bar.setFilterOn(false);
        m_context.listView->setFocus(Qt::OtherFocusReason);
    });
    // A read or an undo that replaced every entry took the filter with it.
    connect(model, &TableModel::filterDropped, this, [this] { m_filterDue = m_bar.filterOn(); });
    // Each start puts the delay back to 200 ms, since showProgress shortens the timer's interval
    // to 100 ms.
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
    // Steps asked for under the old query are dropped; they must not move through the new answer.
    m_pendingSteps = 0;
    m_filterDue = m_bar.filterOn();
    m_controller.setQuery(m_bar.query());
    // With the search still running, searchFinished applies the filter and shows the status
    // instead.
    if (!m_controller.isRunning()) {
        if (m_filterDue)
            applyFilter();
        showStatus();
    }
}

void FindCommands::filterToggled(bool on) {
    m_filterDue = on;
    // Switching off takes effect even during a search; switching on then waits, with m_filterDue
    // set, for the matches.
    if (!on || !m_controller.isRunning()) {
        applyFilter();
        showStatus();
    }
}

void FindCommands::applyFilter() {
    m_filterDue = false;
    TableView &view = *m_context.listView;
    // Read before the filter changes which rows show, so that the entry can be selected again
    // afterwards.
    const qsizetype current = view.currentEntry();
    const FindQuery &query = m_controller.query();
    // Without a usable question a filter would hide every entry: all show.
    if (m_bar.filterOn() && !query.text.isEmpty() && m_controller.error().isEmpty())
        m_context.model->setFilter(m_controller.matches());
    else
        m_context.model->clearFilter();
    if (current >= 0)
        view.selectEntry(current);
}

void FindCommands::searchFinished() {
    m_progress.stop();
    // The filter goes first so that the shown count in the status, and the step that may follow,
    // meet the new rows.
    if (m_filterDue)
        applyFilter();
    showStatus();
    // Enter pressed while the search ran goes where it asked, now that it knows.
    const int steps = std::exchange(m_pendingSteps, 0);
    // Only the sign of the sum counts: next, next, previous leaves 1 and moves one match forward;
    // next then previous leaves 0 and moves nowhere.
    if (steps != 0)
        go(steps > 0);
}

void FindCommands::showProgress() {
    if (!m_controller.isRunning()) {
        m_progress.stop();
        return;
    }
    m_progress.setInterval(progressIntervalMs);
    // At least 1, so that an empty table does not divide by zero; a progress of 50 in 200 entries
    // gives 25 percent, and the cap keeps the figure at 100 or below.
    const qsizetype total = std::max<qsizetype>(1, m_context.model->table().entryCount());
    const int percent = int(std::min<qsizetype>(100, m_controller.progress() * 100 / total));
    m_bar.setStatus(m_context.strings().text(key::findsearching) + u' ' +
                    QLocale().toString(percent) + u'%');
}

void FindCommands::showStatus(const QString &note) {
    const StringTable strings = m_context.strings();
    const FindQuery &query = m_controller.query();
    const QLocale locale;
    const TableModel &model = *m_context.model;
    const QString shown =
        model.isFiltered() ? u" \u2013 "_s + strings.text(key::findshown)
                                                 .arg(locale.toString(model.shownCount()),
                                                      locale.toString(model.table().entryCount()))
                           : QString();
    // The cases go from no text, to an invalid query, to no match, so a position is worked out
    // only when there are matches.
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
        m_bar.setStatus(strings.text(key::findnomatch) + shown);
        return;
    }
    // The index counts from 0, so index 4 among 12 matches is shown as 5 and 12. When the current
    // entry is no match the index is negative and only the total is given.
    const qsizetype at = m_controller.matchIndex(m_context.listView->currentEntry());
    QString text =
        at >= 0 ? strings.text(key::findcount)
                      .arg(locale.toString(at + 1), locale.toString(qsizetype(matches.size())))
                : strings.text(key::findtotal).arg(locale.toString(qsizetype(matches.size())));
    if (!note.isEmpty())
        text += u" \u2013 "_s + note;
    m_bar.setStatus(text + shown);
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
    // A negative column, when no single field is reported as matching, becomes the first column.
    const int column = std::max(
        0, m_controller.matcher().matchingColumn(table.rawLine(step->row), table.columnCount()));
    view.showCell(step->row, column);
    showStatus(step->wrapped ? m_context.strings().text(forward ? key::findwrappedtop
                                                                : key::findwrappedbottom)
                             : QString());
}

void FindCommands::replaceCurrent() {
    if (m_controller.isRunning())
        return;
    TableView &view = *m_context.listView;
    const qsizetype row = view.currentEntry();
    // Anything but a matching current entry makes this a plain step to the next match.
    if (row >= 0 && m_controller.matchIndex(row) >= 0) {
        // The cell the walk showed, or else every match of the entry.
        const Table &table = m_context.model->table();
        const int column = view.currentIndex().column();
        const bool cellMatches =
            column >= 0 && m_controller.matcher().matchesField(table.rawField(row, column));
        int count = 0;
        QStringList fields = replacedFields(table, row, m_controller.matcher(), m_bar.replacement(),
                                            cellMatches ? column : -1, &count);
        if (count > 0) {
            m_context.model->push(new ReplaceCommand(*m_context.model, {row}, {std::move(fields)}));
            // The answer is asked for again; the walk goes on from here once it comes.
            m_pendingSteps = 1;
            return;
        }
    }
    go(true);
}

void FindCommands::replaceEverywhere() {
    if (m_controller.isRunning())
        return;
    std::vector<qsizetype> rows;
    std::vector<QStringList> fields;
    int total = 0;
    // The edits are only gathered here: pushing them inside the loop would change the table while
    // its matches are being walked. One command for all the rows also makes the whole replacement
    // a single step to undo.
    for (qsizetype row : m_controller.matches()) {
        int count = 0;
        QStringList replaced = replacedFields(m_context.model->table(), row, m_controller.matcher(),
                                              m_bar.replacement(), -1, &count);
        if (count == 0)
            continue;
        rows.push_back(row);
        fields.push_back(std::move(replaced));
        // Adds up the counts of the entries: 3 in one and 2 in another report 5, though two rows
        // changed.
        total += count;
    }
    if (!rows.empty())
        m_context.model->push(
            new ReplaceCommand(*m_context.model, std::move(rows), std::move(fields)));
    m_bar.setStatus(m_context.strings().text(key::findreplaced).arg(QLocale().toString(total)));
}

} // namespace velmora
