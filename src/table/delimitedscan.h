#pragma once

// The byte scanner under the delimited-text parser and the CSV file reader; not for
// use outside them.

#include "delimitedtext.h"
#include "table.h"

#include "support/bytescan.h"

#include <cstring>

namespace velmora::delimited {

struct ScanResult {
    DelimitedProblem problem = DelimitedProblem::None;
    qsizetype problemLine = 0;
    bool blanked = false; // a TAB or line break inside a field was written as a blank
};

// The first separator, quote, CR or LF at or after `p` (and TAB with `withTab`), or `end`.
inline const char *nextSpecial(const char *p, const char *end, char sep, bool withTab) {
    return bytescan::ByteSet<5>({sep, '"', '\r', '\n', withTab ? '\t' : sep}).find(p, end);
}

// The quote that closes a quoted field whose text starts at `p`, or null when none does.
inline const char *closingQuote(const char *p, const char *end) {
    while (p < end) {
        const void *hit = std::memchr(p, '"', size_t(end - p));
        if (!hit)
            return nullptr;
        const char *q = static_cast<const char *>(hit);
        if (q + 1 < end && q[1] == '"') {
            p = q + 2; // a doubled quote
            continue;
        }
        return q;
    }
    return nullptr;
}

// Scans the records of [data, data + size) in place. Each record's fields, without their
// quotes and with doubled quotes made single, are written over the record's own bytes
// from its start, joined by TAB. With `blank`, a TAB, CR or LF inside a field is written
// as the blank Table::storableText makes of it, so that a record becomes a table line.
// Calls onField(begin, end) for each field and onRecord(begin, end, fields, line) for
// each record (`line` is where it starts); a false from onRecord stops the scan.
template <bool blank, typename OnField, typename OnRecord>
ScanResult scan(char *data, qsizetype size, char sep, OnField &&onField, OnRecord &&onRecord) {
    ScanResult result;
    auto note = [&](DelimitedProblem problem, qsizetype line) {
        if (result.problem == DelimitedProblem::None ||
            problem == DelimitedProblem::UnclosedQuote) {
            result.problem = problem;
            result.problemLine = line;
        }
    };
    const bool tabInField = blank && sep != '\t';
    const char *const end = data + size;
    char *r = data;
    qsizetype line = 1;
    bool quotes = true; // false once a quote was left open: from there on quotes are text
    while (r < end) {
        char *const recordStart = r;
        const qsizetype recordLine = line;
        char *w = r;
        qsizetype fields = 0;
        bool recordDone = false;
        while (!recordDone) {
            char *const fieldStart = w;
            bool unquoted = true;
            if (quotes && r < end && *r == '"') {
                const char *close = closingQuote(r + 1, end);
                if (!close) {
                    note(DelimitedProblem::UnclosedQuote, line);
                    quotes = false;
                } else {
                    for (const char *p = r + 1; p < close; ++p) {
                        char c = *p;
                        if (c == '"')
                            ++p; // the first of a doubled quote
                        else if (c == '\n' || (c == '\r' && (p + 1 >= close || p[1] != '\n')))
                            ++line;
                        if (blank && Table::blankedInText(char16_t(c))) {
                            c = char(Table::blankForBreak);
                            result.blanked = true;
                        }
                        *w++ = c;
                    }
                    r = const_cast<char *>(close) + 1;
                    unquoted = r < end && *r != sep && *r != '\r' && *r != '\n';
                    if (unquoted)
                        note(DelimitedProblem::StrayQuote, line);
                }
            }
            while (unquoted) {
                const char *stop = nextSpecial(r, end, sep, tabInField);
                if (w != r)
                    std::memmove(w, r, size_t(stop - r));
                w += stop - r;
                r = const_cast<char *>(stop);
                if (r == end || *r == sep || *r == '\r' || *r == '\n')
                    break;
                if (*r == '"') {
                    if (quotes)
                        note(DelimitedProblem::StrayQuote, line);
                    *w++ = '"';
                } else {
                    *w++ = char(Table::blankForBreak); // a TAB
                    result.blanked = true;
                }
                ++r;
            }
            onField(fieldStart, w);
            ++fields;
            if (r < end && *r == sep) {
                *w++ = '\t';
                ++r;
                continue;
            }
            recordDone = true;
        }
        const bool more = onRecord(recordStart, w, fields, recordLine);
        if (r < end) {
            ++line;
            if (*r++ == '\r' && r < end && *r == '\n')
                ++r;
        }
        if (!more)
            break;
    }
    return result;
}

} // namespace velmora::delimited
