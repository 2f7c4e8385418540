#include "tablesearch.h"

#include "support/fieldbytes.h"
#include "support/twothreads.h"

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// How many entries a worker looks at between two reports of its progress (and, for
// a plain text, two looks at the cancel flag).
constexpr qsizetype checkEvery = 4096;

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c | 0x20) : c;
}

bool isAscii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

// Two characters outside ASCII fold to ASCII letters: the Kelvin sign to "k" and the
// long s to "s". A line that holds one needs the full comparison.
bool holdsFoldingToAscii(QByteArrayView bytes) {
    return bytes.contains("\xe2\x84\xaa") || bytes.contains("\xc5\xbf");
}

// Where the ASCII text `lower` (already in lower case) first stands in `hay` without
// regard to ASCII case, or -1. Bytes past ASCII never match an ASCII byte.
qsizetype findAsciiCaseless(QByteArrayView hay, QByteArrayView lower) {
    const qsizetype n = lower.size();
    if (n == 0)
        return 0;
    if (hay.size() < n)
        return -1;
    const char first = lower[0];
    const char firstUpper = (first >= 'a' && first <= 'z') ? char(first - 0x20) : first;
    const char *const begin = hay.data();
    const char *const end = begin + (hay.size() - n) + 1; // past the last place a match can start
    // The next place of each case of the first letter, each looked for again only once
    // passed, so that neither is searched for twice over the same bytes.
    auto next = [&](const char *from, char c) {
        return from < end ? static_cast<const char *>(std::memchr(from, c, size_t(end - from)))
                          : nullptr;
    };
    const char *lowerAt = next(begin, first);
    const char *upperAt = firstUpper == first ? nullptr : next(begin, firstUpper);
    while (lowerAt || upperAt) {
        const char *at =
            lowerAt && upperAt ? std::min(lowerAt, upperAt) : (lowerAt ? lowerAt : upperAt);
        qsizetype k = 1;
        while (k < n && asciiLower(at[k]) == lower[k])
            ++k;
        if (k == n)
            return at - begin;
        if (at == lowerAt)
            lowerAt = next(at + 1, first);
        else
            upperAt = next(at + 1, firstUpper);
    }
    return -1;
}

// Where `needle` first stands in `hay`, or -1: the first byte by memchr, the rest
// compared, which for the short texts of a field is quicker than setting up a
// general search for every entry.
qsizetype findExact(QByteArrayView hay, QByteArrayView needle) {
    const qsizetype n = needle.size();
    if (n == 0)
        return 0;
    if (hay.size() < n)
        return -1;
    const char *const begin = hay.data();
    const char *const end = begin + (hay.size() - n) + 1;
    for (const char *p = begin; p < end; ++p) {
        p = static_cast<const char *>(std::memchr(p, needle[0], size_t(end - p)));
        if (!p)
            return -1;
        if (std::memcmp(p + 1, needle.data() + 1, size_t(n - 1)) == 0)
            return p - begin;
    }
    return -1;
}

// The number of TABs before `end` in `line`: the column a position falls in.
qsizetype columnAt(QByteArrayView line, qsizetype end) {
    return std::count(line.begin(), line.begin() + end, '\t');
}

} // namespace

FieldMatcher::FieldMatcher(const FindQuery &query) : m_query(query) {
    if (query.regularExpression) {
        const QString pattern =
            query.wholeField ? u"\\A(?:"_s + query.text + u")\\z"_s : query.text;
        QRegularExpression::PatternOptions options = QRegularExpression::UseUnicodePropertiesOption;
        if (!query.matchCase)
            options |= QRegularExpression::CaseInsensitiveOption;
        m_expression = QRegularExpression(pattern, options);
        if (!m_expression.isValid()) {
            m_valid = false;
            m_error = m_expression.errorString();
            return;
        }
        m_expression.optimize();
        m_pattern = std::make_unique<BytePattern>(pattern, !query.matchCase);
        if (!m_pattern->isValid())
            m_pattern.reset();
        return;
    }
    m_folded = query.matchCase ? query.text : query.text.toCaseFolded();
    m_bytes = m_folded.toUtf8();
    m_asciiOnly = isAscii(m_bytes);
    m_foldsFromBeyondAscii = !query.matchCase && (m_bytes.contains('k') || m_bytes.contains('s'));
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= m_bytes.size(); ++i) {
        if (i == m_bytes.size() || (m_bytes[i] & 0x80)) {
            if (i - runStart > m_asciiRun.size())
                m_asciiRun = m_bytes.sliced(runStart, i - runStart);
            runStart = i + 1;
        }
    }
}

bool FieldMatcher::containsPlain(QByteArrayView hay) const {
    if (m_query.matchCase)
        return findExact(hay, m_bytes) >= 0;
    const bool folding = m_foldsFromBeyondAscii && holdsFoldingToAscii(hay);
    if (m_asciiOnly && !folding)
        return findAsciiCaseless(hay, m_bytes) >= 0;
    // Any match holds the text's ASCII part as it is, but for case.
    if (!folding && !m_asciiRun.isEmpty() && findAsciiCaseless(hay, m_asciiRun) < 0)
        return false;
    return textencoding::fromUtf8Text(hay).contains(m_folded, Qt::CaseInsensitive);
}

bool FieldMatcher::equalsPlain(QByteArrayView field) const {
    if (m_query.matchCase)
        return field == QByteArrayView(m_bytes);
    if (m_asciiOnly && isAscii(field)) {
        return field.size() == m_bytes.size() &&
               std::equal(field.begin(), field.end(), m_bytes.begin(),
                          [](char a, char b) { return asciiLower(a) == b; });
    }
    return textencoding::fromUtf8Text(field).compare(m_folded, Qt::CaseInsensitive) == 0;
}

bool FieldMatcher::matchesField(QByteArrayView utf8) const {
    if (!m_valid || isEmpty())
        return false;
    if (m_query.regularExpression) {
        const BytePattern::Outcome outcome =
            m_pattern ? m_pattern->match(utf8) : BytePattern::NotUtf8;
        if (outcome != BytePattern::NotUtf8)
            return outcome == BytePattern::Match;
        return m_expression.match(textencoding::fromUtf8Text(utf8)).hasMatch();
    }
    return m_query.wholeField ? equalsPlain(utf8) : containsPlain(utf8);
}

int FieldMatcher::matchingColumn(QByteArrayView line, int columns, int from) const {
    if (!m_valid || isEmpty())
        return -1;
    if (m_query.column >= 0) {
        if (m_query.column < from || m_query.column >= columns)
            return -1;
        return matchesField(fieldOfLine(line, m_query.column)) ? m_query.column : -1;
    }
    int found = -1;
    forEachField(line, columns, [&](int k, QByteArrayView field) {
        if (k >= from && matchesField(field))
            found = k;
        return found >= 0;
    });
    return found;
}

bool FieldMatcher::matchesLine(QByteArrayView line, int columns) const {
    if (!m_valid || isEmpty() || columns <= 0)
        return false;
    // A text's ASCII part, case aside, stands in any field it matches: a line without
    // it is passed over in one look, before any field is looked at on its own.
    if (!m_query.regularExpression && !m_query.matchCase && !m_asciiRun.isEmpty() &&
        !(m_foldsFromBeyondAscii && holdsFoldingToAscii(line)) &&
        findAsciiCaseless(line, m_asciiRun) < 0)
        return false;
    const bool plainAnywhere =
        !m_query.regularExpression && !m_query.wholeField && m_query.column < 0;
    if (!plainAnywhere)
        return matchingColumn(line, columns) >= 0;
    // No field holds a TAB or a line break, so such a text is in none.
    if (m_bytes.contains('\t') || m_bytes.contains('\n') || m_bytes.contains('\r'))
        return false;
    // The whole line at once: a text without TAB never spans two fields. Fields past
    // the last column are neither shown nor saved, so a match there does not count.
    if (m_query.matchCase ||
        (m_asciiOnly && !(m_foldsFromBeyondAscii && holdsFoldingToAscii(line)))) {
        const qsizetype at =
            m_query.matchCase ? findExact(line, m_bytes) : findAsciiCaseless(line, m_bytes);
        return at >= 0 && columnAt(line, at) < columns;
    }
    return matchingColumn(line, columns) >= 0;
}

QString FieldMatcher::replaced(const QString &field, const QString &replacement, int *count) const {
    int found = 0;
    QString out = field;
    if (!m_valid || isEmpty()) {
        // nothing to replace
    } else if (m_query.regularExpression) {
        for (auto it = m_expression.globalMatch(field); it.hasNext(); it.next())
            ++found;
        if (found > 0)
            out.replace(m_expression, replacement);
    } else if (m_query.wholeField) {
        if (equalsPlain(field.toUtf8())) {
            found = 1;
            out = replacement;
        }
    } else {
        const Qt::CaseSensitivity cs = m_query.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        found = int(field.count(m_query.text, cs));
        if (found > 0)
            out.replace(m_query.text, replacement, cs);
    }
    if (count)
        *count = found;
    return out;
}

QStringList replacedFields(const Table &table, qsizetype row, const FieldMatcher &matcher,
                           const QString &replacement, int onlyColumn, int *count) {
    QStringList fields = table.fields(row);
    int total = 0;
    const int columns = table.columnCount();
    for (int c = matcher.matchingColumn(table.rawLine(row), columns); c >= 0;
         c = matcher.matchingColumn(table.rawLine(row), columns, c + 1)) {
        if (onlyColumn >= 0 && c != onlyColumn)
            continue;
        int found = 0;
        while (fields.size() <= c)
            fields.append(QString());
        fields[c] = matcher.replaced(fields[c], replacement, &found);
        total += found;
    }
    if (count)
        *count = total;
    return fields;
}

std::vector<qsizetype> findMatchingEntries(const Table &table, const FieldMatcher &matcher,
                                           SearchControl *control) {
    const qsizetype entries = table.entryCount();
    const int columns = table.columnCount();
    if (!matcher.isValid() || matcher.isEmpty() || columns <= 0)
        return {};
    auto cancelled = [&] { return control && control->cancelled.load(std::memory_order_relaxed); };
    const bool slow = matcher.query().regularExpression;
    auto search = [&](qsizetype begin, qsizetype end, std::vector<qsizetype> &found) {
        // A matcher of this thread's own: an expression's match data serves one thread.
        const FieldMatcher own(matcher.query());
        for (qsizetype row = begin; row < end; row += checkEvery) {
            if (cancelled())
                return;
            const qsizetype stop = std::min(end, row + checkEvery);
            for (qsizetype r = row; r < stop; ++r) {
                // A regular expression may take long on one entry: look at every one.
                if (slow && cancelled())
                    return;
                if (own.matchesLine(table.rawLine(r), columns))
                    found.push_back(r);
            }
            if (control)
                control->done.fetch_add(stop - row, std::memory_order_relaxed);
        }
    };
    const bool parallel = entries >= twoThreadMinimum;
    const qsizetype mid = parallel ? entries / 2 : entries;
    ThreadShare<std::vector<qsizetype>> shares[2];
    std::vector<qsizetype> &front = shares[0].value;
    std::vector<qsizetype> &back = shares[1].value;
    runOnTwoThreads(
        parallel, [&] { search(mid, entries, back); }, [&] { search(0, mid, front); });
    if (cancelled())
        return {};
    front.insert(front.end(), back.begin(), back.end());
    return std::move(front);
}

} // namespace velmora
