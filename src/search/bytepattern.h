#pragma once

#include <QByteArrayView>
#include <QString>

// The engine's own types (8-bit code units), declared here so that its header stays
// out of ours.
struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace velmora {

// A regular expression matched straight on UTF-8 bytes, with the engine and the
// options QRegularExpression uses (UTF, Unicode properties, caseless on request).
// Finding over millions of fields costs far less this way: no field is turned into
// UTF-16 and no match object is made per field. Match from one thread at a time: it
// keeps its match data.
class BytePattern {
public:
    enum Outcome { NoMatch, Match, NotUtf8 };

    BytePattern(const QString &pattern, bool caseless);
    ~BytePattern();
    BytePattern(const BytePattern &) = delete;
    BytePattern &operator=(const BytePattern &) = delete;

    // False when the engine refused the pattern (QRegularExpression says why).
    bool isValid() const { return m_code != nullptr; }
    // Whether the pattern matches anywhere in `utf8`; NotUtf8 for bytes that are not
    // UTF-8, which the caller then matches as text. A match that runs past the
    // engine's limits counts as none, as with QRegularExpression.
    Outcome match(QByteArrayView utf8) const;

private:
    pcre2_real_code_8 *m_code = nullptr;
    pcre2_real_match_data_8 *m_data = nullptr;
};

} // namespace velmora
