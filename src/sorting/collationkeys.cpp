#include "collationkeys.h"

#include "table/textencoding.h"

#include <unicode/ucol.h>
#include <unicode/ustring.h>

namespace velmora {

// Set up as QCollator sets up its ICU collator for textCollator(): the locale's BCP 47
// name with underscores, normalisation on, case ignored (secondary strength), digits
// one by one, punctuation counted. Any difference would give another order than the
// collator's, which the sort tests compare against.
CollationKeys::CollationKeys(const QLocale &collation) {
    if (collation.language() == QLocale::C)
        return;
    const QByteArray name = collation.bcp47Name().replace(u'-', u'_').toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    UCollator *collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status))
        return;
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    if (U_FAILURE(status)) {
        ucol_close(collator);
        return;
    }
    m_collator = collator;
}

CollationKeys::~CollationKeys() {
    if (m_collator)
        ucol_close(m_collator);
}

qsizetype CollationKeys::keyOf(QByteArrayView utf8, std::vector<std::uint8_t> &buffer) const {
    // The text as the collator would see it: well-formed UTF-8 converts the same in ICU
    // as in Qt (a leading byte-order mark kept as a character, as the table's text
    // conversion keeps it) without a string made for each text; anything else is
    // converted by Qt, whose replacement characters the collator must see.
    thread_local std::vector<UChar> units;
    if (units.size() < size_t(utf8.size()) + 1)
        units.resize(size_t(utf8.size()) + 1);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t length = 0;
    std::int32_t replaced = 0;
    u_strFromUTF8WithSub(units.data(), std::int32_t(units.size()), &length, utf8.data(),
                         std::int32_t(utf8.size()), 0xFFFD, &replaced, &status);
    QString text;
    const UChar *from = units.data();
    if (U_FAILURE(status) || replaced != 0) {
        text = textencoding::fromUtf8Text(utf8);
        from = reinterpret_cast<const UChar *>(text.utf16());
        length = std::int32_t(text.size());
    }
    if (buffer.size() < size_t(16 + 2 * length))
        buffer.resize(size_t(16 + 2 * length));
    std::int32_t size =
        ucol_getSortKey(m_collator, from, length, buffer.data(), std::int32_t(buffer.size()));
    if (size > std::int32_t(buffer.size())) {
        buffer.resize(size_t(size));
        size = ucol_getSortKey(m_collator, from, length, buffer.data(), size);
    }
    return size;
}

} // namespace velmora
