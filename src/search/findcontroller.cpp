/*
 * Runs each search on a worker thread and brings its answer back to the controller's thread by a
 * queued call. The worker borrows the matcher, the control block and the table through plain
 * pointers, so it is joined before any of them is replaced or changed. A generation number ties
 * each posted answer to the search that asked for it.
 */
#include "findcontroller.h"

#include "table/tablemodel.h"

#include <QTimer>

#include <algorithm>

namespace velmora {

FindController::FindController(TableModel &model, QObject *parent)
    : QObject(parent), m_model(model), m_matcher(std::make_unique<FieldMatcher>(FindQuery{})) {
    // The worker reads the table: it stops before any change, and the answer is asked
    // for again once the change is done.
    connect(&m_model, &TableModel::aboutToChange, this, &FindController::stop,
            Qt::DirectConnection);
    connect(&m_model, &TableModel::tableChanged, this, &FindController::tableChanged);
}

FindController::~FindController() {
    stop();
}

void FindController::setQuery(const FindQuery &query) {
    if (query == m_query && (isRunning() || m_matcher->query() == query))
        return;
    m_query = query;
    start();
}

qsizetype FindController::progress() const {
    return m_control ? m_control->done.load(std::memory_order_relaxed) : 0;
}

qsizetype FindController::matchIndex(qsizetype row) const {
    const auto at = std::lower_bound(m_matches.begin(), m_matches.end(), row);
    // A binary search, which relies on the matches being in ascending table order.
    return at != m_matches.end() && *at == row ? at - m_matches.begin() : -1;
}

// With matches 2, 5 and 9, going forward from 5 gives 9, and from 9 gives 2 with `wrapped` set.
// Going back from -1 starts at the entry count, so it gives 9 without counting as a wrap.
std::optional<FindController::Step> FindController::step(qsizetype from, bool forward) const {
    if (m_matches.empty())
        return std::nullopt;
    if (forward) {
        const auto at = std::upper_bound(m_matches.begin(), m_matches.end(), from);
        if (at != m_matches.end())
            return Step{*at, false};
        return Step{m_matches.front(), from >= 0};
    }
    const qsizetype before = from < 0 ? m_model.table().entryCount() : from;
    const auto at = std::lower_bound(m_matches.begin(), m_matches.end(), before);
    if (at != m_matches.begin())
        return Step{*(at - 1), false};
    return Step{m_matches.back(), from >= 0};
}

void FindController::stop() {
    if (!m_worker.joinable())
        return;
    // The flag goes up before the join, which would otherwise wait for the whole search. A
    // joinable worker implies that m_control exists, since start() creates it first.
    m_control->cancelled = true;
    m_worker.join();
    ++m_generation; // whatever it posted is no longer the answer
}

void FindController::tableChanged() {
    if (m_query.text.isEmpty() || m_restartQueued)
        return;
    // Several changes in one command make one new search.
    m_restartQueued = true;
    // The zero timer fires once control is back in the event loop, after the changes made in the
    // same call. With `this` as context, it is dropped if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_restartQueued = false;
        start();
    });
}

void FindController::start() {
    stop();
    m_matcher = std::make_unique<FieldMatcher>(m_query);
    m_error = m_matcher->isValid() ? QString() : m_matcher->errorText();
    m_matches.clear();
    if (m_matcher->isEmpty() || !m_matcher->isValid()) {
        Q_EMIT finished();
        return;
    }
    m_control = std::make_unique<SearchControl>();
    const quint64 generation = ++m_generation;
    Q_EMIT started();
    m_worker = std::thread([this, generation, matcher = m_matcher.get(), control = m_control.get(),
                            table = &m_model.table()] {
        std::vector<qsizetype> found = findMatchingEntries(*table, *matcher, control);
        // A cancelled search returns an empty list, which posted as an answer would read as "no
        // matches".
        if (control->cancelled)
            return;
        QMetaObject::invokeMethod(
            this,
            [this, generation, found = std::move(found)]() mutable {
                // The answer may already be queued when stop() joins the worker; the generation
                // raised there makes it stale here.
                if (generation != m_generation)
                    return;
                // Joined before the signal, so that isRunning() is already false for whoever
                // handles finished().
                if (m_worker.joinable())
                    m_worker.join();
                m_matches = std::move(found);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    });
}

} // namespace velmora
