#pragma once

// The collator's sort keys as plain bytes: compared byte by byte they order texts as
// textCollator() does, so a sort can radix-sort them. QCollatorSortKey holds the same
// bytes but only compares them through a call, which is most of a sort's time.

#include <QByteArrayView>
#include <QLocale>

#include <cstdint>
#include <memory>
#include <vector>

struct UCollator;
struct UCollationElements;
struct USet;

namespace velmora {

class CollationKeys {
public:
    // Keys for textCollator(collation). Not valid where that collator has no keys of
    // its own (the C locale compares texts as they are).
    explicit CollationKeys(const QLocale &collation);
    ~CollationKeys();
    CollationKeys(const CollationKeys &) = delete;
    CollationKeys &operator=(const CollationKeys &) = delete;

    bool isValid() const { return m_collator != nullptr; }
    // Writes the key of a UTF-8 text at the start of `buffer` (grown where it must be)
    // and gives its length: it ends with its zero byte, the only zero it holds. Keys
    // are only comparable with keys of the same locale. One object per thread.
    qsizetype keyOf(QByteArrayView utf8, std::vector<std::uint8_t> &buffer) const {
        return keyStart(utf8, buffer, -1);
    }
    // The same key's first bytes: all of them, or where the key is longer than
    // `enough`, at least that many, and a length above `enough` that says only so.
    qsizetype keyStart(QByteArrayView utf8, std::vector<std::uint8_t> &buffer,
                       qsizetype enough) const;

private:
    struct Page;
    // The text as UTF-16, as the collator sees it.
    const char16_t *unitsOf(QByteArrayView utf8, std::int32_t &length) const;
    qsizetype collatorKey(QByteArrayView utf8, std::vector<std::uint8_t> &buffer) const;
    qsizetype elementKey(QByteArrayView utf8, std::vector<std::uint8_t> &buffer) const;
    // The page of `c`, made on its first use.
    const Page &pageOf(char32_t c) const;
    void markContextCharacters() const;

    UCollator *m_collator = nullptr;
    // Whether keys are made of the collation elements of each character (see keyOf).
    bool m_ownKeys = false;
    mutable UCollationElements *m_elements = nullptr;
    mutable USet *m_contextual = nullptr;
    mutable std::vector<std::unique_ptr<Page>> m_pages;
    mutable std::vector<char16_t> m_units;
    mutable QString m_converted;
    mutable std::vector<std::uint16_t> m_secondaries;
};

} // namespace velmora
