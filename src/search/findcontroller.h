#pragma once

#include "tablesearch.h"

#include <QObject>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace velmora {

class TableModel;

// Keeps the answer to the find bar's question about the model's table: the entries
// that match, found on a worker thread so that typing stays quick however large the
// table is. A new question cancels the search still running; a change of the table
// stops it before the change and asks again after it.
class FindController : public QObject {
    Q_OBJECT

public:
    explicit FindController(TableModel &model, QObject *parent = nullptr);
    ~FindController() override;

    void setQuery(const FindQuery &query);
    const FindQuery &query() const { return m_query; }

    bool isRunning() const { return m_worker.joinable(); }
    // Entries looked at so far by the search running, and the table's size.
    qsizetype progress() const;
    // Why the question cannot be asked (an invalid regular expression), or empty.
    QString error() const { return m_error; }
    // The matching entries, in table order, as of the last search finished.
    const std::vector<qsizetype> &matches() const { return m_matches; }
    // The place of an entry among the matches (from 0), or -1.
    qsizetype matchIndex(qsizetype row) const;

    struct Step {
        qsizetype row;
        bool wrapped; // went past the end (or the start) to get there
    };
    // The first match after entry `from` (before it, going back), wrapping round;
    // `from` -1 starts before the first entry (after the last, going back).
    std::optional<Step> step(qsizetype from, bool forward) const;
    // The matcher of the current question.
    const FieldMatcher &matcher() const { return *m_matcher; }

Q_SIGNALS:
    void started();
    // A search ended with its answer (or the question was empty or invalid).
    void finished();

private:
    void stop();
    void start();
    void tableChanged();

    TableModel &m_model;
    FindQuery m_query;
    std::unique_ptr<FieldMatcher> m_matcher;
    QString m_error;
    std::vector<qsizetype> m_matches;
    std::thread m_worker;
    std::unique_ptr<SearchControl> m_control;
    quint64 m_generation = 0; // answers of older searches are dropped
    bool m_restartQueued = false;
};

} // namespace velmora
