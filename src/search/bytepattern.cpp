/*
 * Compiles a pattern once with PCRE2 and runs it over raw UTF-8 bytes. The constructor ends with
 * both the compiled code and its match data, or with neither, so a non-null m_code is enough for
 * match() to go ahead.
 */
#include "bytepattern.h"

// Must come before the include: it makes the unsuffixed PCRE2 names stand for the 8-bit ones,
// whose structs the header declares.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace velmora {

BytePattern::BytePattern(const QString &pattern, bool caseless) {
    const QByteArray utf8 = pattern.toUtf8();
    uint32_t options = PCRE2_UTF | PCRE2_UCP;
    if (caseless)
        options |= PCRE2_CASELESS;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code *code =
        pcre2_compile(reinterpret_cast<PCRE2_SPTR>(utf8.constData()), PCRE2_SIZE(utf8.size()),
                      options, &error, &errorOffset, nullptr);
    if (!code)
        return;
    // Without the compiler the interpreter still matches, only slower.
    pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
    m_data = pcre2_match_data_create(1, nullptr);
    if (!m_data) {
        pcre2_code_free(code);
        return;
    }
    m_code = code;
}

BytePattern::~BytePattern() {
    // Both calls accept null, so a refused pattern needs no test here.
    pcre2_match_data_free(m_data);
    pcre2_code_free(m_code);
}

BytePattern::Outcome BytePattern::match(QByteArrayView utf8) const {
    if (!m_code)
        return NoMatch;
    // An empty view may have no data pointer; the engine wants one.
    static const char none = 0;
    const char *bytes = utf8.isEmpty() ? &none : utf8.data();
    const int rc = pcre2_match(m_code, reinterpret_cast<PCRE2_SPTR>(bytes), PCRE2_SIZE(utf8.size()),
                               0, 0, m_data, nullptr);
    // Zero is a match too: with room for one pair of offsets, a pattern with groups such as (a)(b)
    // returns 0, not 3.
    if (rc >= 0)
        return Match;
    // The codes are negative and run downwards, so ERR1 is the upper bound.
    if (rc <= PCRE2_ERROR_UTF8_ERR1 && rc >= PCRE2_ERROR_UTF8_ERR21)
        return NotUtf8;
    return NoMatch;
}

} // namespace velmora
