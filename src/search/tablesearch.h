#pragma once

#include "bytepattern.h"
#include "table/table.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <vector>

namespace velmora {

// What the user looks for: a text or a regular expression, in every column or one,
// with or without regard to case, anywhere in a field or as the whole field.
struct FindQuery {
    QString text;
    int column = -1; // -1: every column
    bool matchCase = false;
    bool wholeField = false;
    bool regularExpression = false;

    friend bool operator==(const FindQuery &, const FindQuery &) = default;
};

// A query made ready for millions of entries: the text folded and turned into
// bytes, the expression compiled, once. Without regard to case, texts compare by
// Unicode simple case folding, as QString does: "ÉCOLE" finds "école", while
// "STRASSE" does not find "straße" (that needs full folding). An expression keeps
// match data: one thread matches with a matcher at a time.
class FieldMatcher {
public:
    explicit FieldMatcher(const FindQuery &query);

    // False for an invalid regular expression; errorText() then says why.
    bool isValid() const { return m_valid; }
    QString errorText() const { return m_error; }
    // An empty text matches nothing.
    bool isEmpty() const { return m_query.text.isEmpty(); }
    const FindQuery &query() const { return m_query; }

    // Whether the entry's line (its UTF-8 fields joined by TAB) matches in the query's
    // columns; a table with `columns` columns shows and saves no field past them.
    bool matchesLine(QByteArrayView line, int columns) const;
    // The first column, at or after `from`, whose field matches; -1 when none does.
    int matchingColumn(QByteArrayView line, int columns, int from = 0) const;
    // Whether one field's text matches.
    bool matchesField(QByteArrayView utf8) const;

    // The field's text with every match replaced (a regular expression's \1 and so
    // on stand for its captures); `count` is told how many were replaced.
    QString replaced(const QString &field, const QString &replacement, int *count) const;

private:
    bool containsPlain(QByteArrayView haystack) const;
    bool equalsPlain(QByteArrayView field) const;

    FindQuery m_query;
    bool m_valid = true;
    QString m_error;
    QString m_folded;         // the text, case-folded when case does not count
    QByteArray m_bytes;       // the text (folded) as UTF-8
    QByteArray m_asciiRun;    // longest run of ASCII in m_bytes: any match holds it
    bool m_asciiOnly = false; // m_bytes is all ASCII
    // Holds "k" or "s", which the Kelvin sign and the long s fold to.
    bool m_foldsFromBeyondAscii = false;
    QRegularExpression m_expression;        // for the message, the replacing and non-UTF-8 bytes
    std::unique_ptr<BytePattern> m_pattern; // the same expression, matched on the bytes
};

// The entry's texts with the matches replaced in the query's columns (only in
// `onlyColumn` when that is not -1); `count` is told how many were replaced.
QStringList replacedFields(const Table &table, qsizetype row, const FieldMatcher &matcher,
                           const QString &replacement, int onlyColumn, int *count);

// Told from the worker how far a search is and whether to stop.
struct SearchControl {
    std::atomic<bool> cancelled{false};
    std::atomic<qsizetype> done{0}; // entries looked at
};

// The positions of the entries that match, in table order, looked for on two threads
// in a large table. Empty when the query matches nothing, is empty or invalid, or
// when it was cancelled (control->cancelled then stays set).
std::vector<qsizetype> findMatchingEntries(const Table &table, const FieldMatcher &matcher,
                                           SearchControl *control = nullptr);

} // namespace velmora
