#include "collationkeys.h"

#include "table/textencoding.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uset.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>
#include <bit>

namespace velmora {

namespace {

// One collation element: its primary weight in the upper 32 bits, its secondary in
// the next 16. The tertiary level does not count at the collator's strength.
using Element = std::uint64_t;

// A character whose elements depend on its neighbours, or has too many to keep: a
// text holding it has its elements found as a whole.
constexpr std::uint32_t contextual = 0xF;
constexpr char32_t lastCodePoint = 0x10FFFF;

// Calls `emit` with each element of the UTF-16 text, in order. The iterator hands
// out ICU's 32-bit halves: the high halves of the primary and secondary weight first,
// and where the element has more, a continuation with the low halves.
template <typename Emit>
void forEachElement(UCollationElements *elements, const char16_t *units, std::int32_t length,
                    const Emit &emit) {
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(elements, units, length, &status);
    std::uint32_t first = 0;
    bool held = false;
    const auto flush = [&](std::uint32_t second) {
        const std::uint32_t primary = (first & 0xFFFF0000u) | (second >> 16);
        const std::uint32_t secondary = (first & 0xFF00u) | ((second >> 8) & 0xFFu);
        if (primary != 0 || secondary != 0)
            emit(Element(primary) << 32 | Element(secondary) << 16);
    };
    while (U_SUCCESS(status)) {
        const std::int32_t next = ucol_next(elements, &status);
        if (next == UCOL_NULLORDER || U_FAILURE(status))
            break;
        const auto half = std::uint32_t(next);
        if (held && (half & 0xC0u) == 0xC0u) {
            flush(half);
            held = false;
            continue;
        }
        if (held)
            flush(0);
        first = half;
        held = true;
    }
    if (held)
        flush(0);
}

// A key of elements: the primary weights' bytes, a 1, the secondary weights' bytes,
// the closing 0. A weight is written as ICU writes it, without its trailing zero
// bytes; ICU's weights are made so that this keeps their order, and no byte in them
// is 0 or 1. So the bytes compare as the elements do, level by level: the collator's
// order.
class KeyWriter {
public:
    KeyWriter(std::vector<std::uint8_t> &buffer, std::vector<std::uint16_t> &secondaries)
        : m_buffer(buffer), m_secondaries(secondaries) {
        m_secondaries.clear();
    }

    void add(Element element) { add(std::uint32_t(element >> 32), std::uint16_t(element >> 16)); }
    // The same, its weights apart: a character's first element comes so from its slot.
    void add(std::uint32_t primary, std::uint16_t secondary) {
        if (primary != 0) {
            room(4);
            // Through a local pointer: a store of a byte may alias the vector itself,
            // which would be read again after each one.
            std::uint8_t *const out = m_buffer.data() + m_size;
            out[0] = std::uint8_t(primary >> 24);
            const size_t bytes = 4 - size_t(std::countr_zero(primary)) / 8;
            out[1] = std::uint8_t(primary >> 16);
            out[2] = std::uint8_t(primary >> 8);
            out[3] = std::uint8_t(primary);
            m_size += bytes;
        }
        if (secondary != 0)
            m_secondaries.push_back(secondary);
    }

    qsizetype size() const { return qsizetype(m_size); }

    qsizetype finish() {
        room(2 * m_secondaries.size() + 2);
        m_buffer[m_size++] = 1;
        for (const std::uint16_t secondary : m_secondaries) {
            m_buffer[m_size++] = std::uint8_t(secondary >> 8);
            if ((secondary & 0xFFu) != 0)
                m_buffer[m_size++] = std::uint8_t(secondary);
        }
        m_buffer[m_size++] = 0;
        return qsizetype(m_size);
    }

private:
    void room(size_t more) {
        if (m_buffer.size() < m_size + more)
            m_buffer.resize(std::max(m_buffer.size() * 2, m_size + more + 64));
    }

    std::vector<std::uint8_t> &m_buffer;
    std::vector<std::uint16_t> &m_secondaries;
    size_t m_size = 0;
};

} // namespace

// The elements of 256 code points from a multiple of 256. Most characters have one,
// kept beside its count so that a look-up reads one place; the others' further
// elements are in `more`, from the place given above the count's 4 bits. A slot takes
// eight bytes: the pages of the scripts with thousands of letters (Han, Hangul) are
// read at random, and at half the size more of them stay in the processor's cache.
struct CollationKeys::Page {
    struct Slot {
        std::uint32_t primary = 0;
        std::uint16_t secondary = 0;
        std::uint16_t countAndMore = 0; // count, or `contextual`
    };
    static_assert(sizeof(Slot) == 8);
    std::array<Slot, 256> slots{};
    std::vector<Element> more;
};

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
    // ICU's own keys cost about half a microsecond a text. Keys of the elements each
    // character has on its own cost a table look-up a character; they hold where the
    // collator's keys are its elements' weights as they are: no scripts moved in
    // front (a locale's own script, as in Russian or Greek) and no accents weighed
    // from the end (Canadian French). Elsewhere the collator makes the keys.
    UErrorCode reorderStatus = U_ZERO_ERROR;
    const std::int32_t reordered = ucol_getReorderCodes(collator, nullptr, 0, &reorderStatus);
    UErrorCode frenchStatus = U_ZERO_ERROR;
    const bool backwards =
        ucol_getAttribute(collator, UCOL_FRENCH_COLLATION, &frenchStatus) == UCOL_ON;
    UErrorCode elementsStatus = U_ZERO_ERROR;
    m_elements = ucol_openElements(collator, nullptr, 0, &elementsStatus);
    m_ownKeys = reordered == 0 && !backwards && U_SUCCESS(frenchStatus) &&
                U_SUCCESS(elementsStatus) && m_elements != nullptr;
    if (m_ownKeys)
        m_pages.resize(size_t(lastCodePoint >> 8) + 1);
}

CollationKeys::~CollationKeys() {
    if (m_elements)
        ucol_closeElements(m_elements);
    if (m_contextual)
        uset_close(m_contextual);
    if (m_collator)
        ucol_close(m_collator);
}

qsizetype CollationKeys::keyStart(QByteArrayView utf8, std::vector<std::uint8_t> &buffer,
                                  qsizetype enough) const {
    // QCollator puts an empty text before any other, one of characters it ignores
    // too: its key is the closing zero alone, below every other key.
    if (utf8.isEmpty()) {
        if (buffer.empty())
            buffer.resize(1);
        buffer[0] = 0;
        return 1;
    }
    if (!m_ownKeys)
        return collatorKey(utf8, buffer);
    KeyWriter key(buffer, m_secondaries);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(utf8.data());
    const auto length = std::int32_t(utf8.size());
    std::int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return elementKey(utf8, buffer); // not well-formed: as Qt converts it
        const Page *known = m_pages[size_t(c) >> 8].get();
        const Page &page = known ? *known : pageOf(char32_t(c));
        const Page::Slot &slot = page.slots[size_t(c) & 0xFFu];
        const std::uint32_t count = slot.countAndMore & contextual;
        if (count == contextual)
            return elementKey(utf8, buffer);
        if (count != 0) {
            key.add(slot.primary, slot.secondary);
            const Element *more = page.more.data() + (slot.countAndMore >> 4);
            for (std::uint32_t k = 1; k < count; ++k)
                key.add(more[k - 1]);
        }
        // The primary weights come first: past `enough` of them the rest cannot
        // change the start.
        if (enough >= 0 && key.size() > enough)
            return key.size();
    }
    return key.finish();
}

const char16_t *CollationKeys::unitsOf(QByteArrayView utf8, std::int32_t &length) const {
    // The text as the collator would see it: well-formed UTF-8 converts the same in ICU
    // as in Qt (a leading byte-order mark kept as a character, as the table's text
    // conversion keeps it) without a string made for each text; anything else is
    // converted by Qt, whose replacement characters the collator must see.
    if (m_units.size() < size_t(utf8.size()) + 1)
        m_units.resize(size_t(utf8.size()) + 1);
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t replaced = 0;
    length = 0;
    u_strFromUTF8WithSub(m_units.data(), std::int32_t(m_units.size()), &length, utf8.data(),
                         std::int32_t(utf8.size()), 0xFFFD, &replaced, &status);
    if (U_SUCCESS(status) && replaced == 0)
        return m_units.data();
    m_converted = textencoding::fromUtf8Text(utf8);
    length = std::int32_t(m_converted.size());
    return reinterpret_cast<const char16_t *>(m_converted.utf16());
}

qsizetype CollationKeys::collatorKey(QByteArrayView utf8, std::vector<std::uint8_t> &buffer) const {
    std::int32_t length = 0;
    const char16_t *units = unitsOf(utf8, length);
    if (buffer.size() < size_t(16 + 2 * length))
        buffer.resize(size_t(16 + 2 * length));
    std::int32_t size =
        ucol_getSortKey(m_collator, units, length, buffer.data(), std::int32_t(buffer.size()));
    if (size > std::int32_t(buffer.size())) {
        buffer.resize(size_t(size));
        size = ucol_getSortKey(m_collator, units, length, buffer.data(), size);
    }
    return size;
}

qsizetype CollationKeys::elementKey(QByteArrayView utf8, std::vector<std::uint8_t> &buffer) const {
    std::int32_t length = 0;
    const char16_t *units = unitsOf(utf8, length);
    KeyWriter key(buffer, m_secondaries);
    forEachElement(m_elements, units, length, [&](Element element) { key.add(element); });
    return key.finish();
}

void CollationKeys::markContextCharacters() const {
    // A character starting or ending a contraction ("ch" in Czech) or a mapping with a
    // prefix (a Japanese length mark after a kana) has other elements beside its
    // neighbours than on its own. Where only combining marks follow the first
    // character (a letter with an accent that has a weight of its own), the marks
    // send the text the long way already.
    m_contextual = uset_openEmpty();
    USet *strings = uset_openEmpty();
    UErrorCode status = U_ZERO_ERROR;
    ucol_getContractionsAndExpansions(m_collator, strings, nullptr, true, &status);
    std::vector<char16_t> units(64);
    const std::int32_t items = U_SUCCESS(status) ? uset_getItemCount(strings) : 0;
    for (std::int32_t item = 0; item < items; ++item) {
        UChar32 start = 0;
        UChar32 end = 0;
        UErrorCode itemStatus = U_ZERO_ERROR;
        std::int32_t length = uset_getItem(strings, item, &start, &end, units.data(),
                                           std::int32_t(units.size()), &itemStatus);
        if (itemStatus == U_BUFFER_OVERFLOW_ERROR) {
            units.resize(size_t(length) + 1);
            itemStatus = U_ZERO_ERROR;
            length = uset_getItem(strings, item, &start, &end, units.data(),
                                  std::int32_t(units.size()), &itemStatus);
        }
        if (U_FAILURE(itemStatus))
            continue;
        if (length == 0) {
            uset_addRange(m_contextual, start, end);
            continue;
        }
        UChar32 first = 0;
        UChar32 last = 0;
        bool marksFollow = true;
        for (std::int32_t i = 0; i < length;) {
            const bool atStart = i == 0;
            UChar32 c = 0;
            U16_NEXT(units.data(), i, length, c);
            if (atStart)
                first = c;
            else if (u_getCombiningClass(c) == 0)
                marksFollow = false;
            last = c;
        }
        if (!marksFollow) {
            uset_add(m_contextual, first);
            uset_add(m_contextual, last);
        }
    }
    uset_close(strings);
    // The merge separator and the other non-character have elements of their own kind.
    uset_addRange(m_contextual, 0xFFFE, 0xFFFF);
}

const CollationKeys::Page &CollationKeys::pageOf(char32_t c) const {
    std::unique_ptr<Page> &slot = m_pages[size_t(c >> 8)];
    if (slot)
        return *slot;
    if (!m_contextual)
        markContextCharacters();
    slot = std::make_unique<Page>();
    Page &page = *slot;
    const char32_t base = c & ~char32_t(0xFF);
    for (std::uint32_t low = 0; low < 256; ++low) {
        const auto code = UChar32(base + low);
        // A character of its own: its decomposition starts with a character of
        // combining class 0, so it never changes places with a mark before it (a mark
        // after it sends the text the long way), and it is in no contraction.
        const bool alone = !U_IS_SURROGATE(code) &&
                           u_getIntPropertyValue(code, UCHAR_LEAD_CANONICAL_COMBINING_CLASS) == 0 &&
                           !uset_contains(m_contextual, code);
        Page::Slot &slot = page.slots[low];
        if (!alone) {
            slot.countAndMore = std::uint16_t(contextual);
            continue;
        }
        char16_t units[2];
        std::int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, code);
        const size_t from = page.more.size();
        size_t count = 0;
        forEachElement(m_elements, units, length, [&](Element element) {
            if (count++ == 0) {
                slot.primary = std::uint32_t(element >> 32);
                slot.secondary = std::uint16_t(element >> 16);
            } else {
                page.more.push_back(element);
            }
        });
        // The place of the further elements in 12 bits: a page's 256 characters
        // have some hundreds of them at the most.
        constexpr size_t places = size_t(1) << 12;
        slot.countAndMore = count < contextual && from < places ? std::uint16_t(from << 4 | count)
                                                                : std::uint16_t(contextual);
    }
    return page;
}

} // namespace velmora
