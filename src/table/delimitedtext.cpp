/*
 * Guesses which separator a delimited text uses and turns such text into rows of strings.
 * Detection counts the candidates outside quotes on up to 20 lines and ranks them by a key.
 * Parsing takes the separator from its caller, runs the scanner over its own copy of the bytes and
 * gathers fields into a list that becomes a row when the record ends. Both drop a leading byte
 * order mark first.
 */
#include "delimitedtext.h"

#include "delimitedscan.h"
#include "textencoding.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <tuple>

namespace velmora {

using namespace Qt::StringLiterals;

namespace {

constexpr auto candidates = delimitedSeparators;
constexpr int sampleLines = 20;

QByteArrayView withoutMark(QByteArrayView text) {
    // The UTF-8 mark is three bytes long; left in, it would become part of the first field.
    return textencoding::hasUtf8Bom(text) ? text.sliced(3) : text;
}

} // namespace

char detectSeparator(QByteArrayView head) {
    head = withoutMark(head);
    using Counts = std::array<qsizetype, candidates.size()>;
    std::vector<Counts> lines;
    Counts current{};
    bool inQuotes = false;
    bool open = false; // the last line has no line end yet
    for (qsizetype i = 0; i < head.size() && qsizetype(lines.size()) < sampleLines; ++i) {
        const char c = head[i];
        open = true;
        if (c == '"') {
            // A doubled quote flips the state twice and so leaves it as it was: in "a"";b" the
            // semicolon still counts as quoted.
            inQuotes = !inQuotes;
        } else if (inQuotes) {
            continue;
        } else if (c == '\r' || c == '\n') {
            // CRLF is one line end. Counted as two, it would add a blank line of zero counts, and
            // no separator could be consistent.
            if (c == '\r' && i + 1 < head.size() && head[i + 1] == '\n')
                ++i;
            lines.push_back(current);
            current = {};
            open = false;
        } else {
            for (size_t k = 0; k < candidates.size(); ++k)
                current[k] += c == candidates[k];
        }
    }
    // A line cut off by the end of the head counts only when it is the only one.
    if (open && lines.empty())
        lines.push_back(current);

    struct Score {
        bool consistent = false;
        qsizetype perLine = 0; // the count of a consistent separator, else its fewest on a line
        qsizetype total = 0;
        auto key() const { return std::tuple(consistent, perLine, total); }
    };
    char best = ',';
    Score bestScore;
    for (size_t k = 0; k < candidates.size(); ++k) {
        Score score;
        if (lines.empty())
            continue;
        qsizetype least = lines.front()[k];
        qsizetype most = least;
        for (const Counts &counts : lines) {
            least = std::min(least, counts[k]);
            most = std::max(most, counts[k]);
            score.total += counts[k];
        }
        score.consistent = least == most && least > 0;
        score.perLine = least;
        // Strictly greater, so a tie keeps the earlier candidate. For the lines a;b,c and d;e the
        // key of ';' is (true, 1, 2) and that of ',' is (false, 0, 1), so ';' wins.
        if (score.total > 0 && score.key() > bestScore.key()) {
            best = candidates[k];
            bestScore = score;
        }
    }
    return best;
}

QString describeDelimitedProblem(DelimitedProblem kind) {
    switch (kind) {
    case DelimitedProblem::UnclosedQuote:
        return u"A quote is never closed"_s;
    case DelimitedProblem::StrayQuote:
        return u"A quote stands inside a field"_s;
    case DelimitedProblem::None:
        break;
    }
    return {};
}

DelimitedRows parseDelimitedText(QByteArrayView utf8, char separator) {
    QByteArray bytes = withoutMark(utf8).toByteArray(); // scanned in place
    DelimitedRows out;
    QStringList fields;
    const delimited::ScanResult scanned = delimited::scan<false>(
        bytes.data(), bytes.size(), separator,
        [&](const char *begin, const char *end) {
            fields.append(textencoding::fromUtf8Text(QByteArrayView(begin, end - begin)));
        },
        [&](const char *, const char *, qsizetype, qsizetype) {
            out.rows.push_back(std::move(fields));
            // A moved-from list has no promised content, so the next record starts from a new one.
            fields = QStringList();
            return true;
        });
    out.kind = scanned.problem;
    out.problemLine = scanned.problemLine;
    out.problem = describeDelimitedProblem(scanned.problem);
    return out;
}

} // namespace velmora
