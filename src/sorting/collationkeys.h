#pragma once

// The collator's sort keys as plain bytes: compared byte by byte they order texts as
// textCollator() does, so a sort can radix-sort them. QCollatorSortKey holds the same
// bytes but only compares them through a call, which is most of a sort's time.

#include <QByteArrayView>
#include <QLocale>

#include <cstdint>
#include <vector>

struct UCollator;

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
    // and gives its length: it ends with its zero byte, the only zero it holds. One
    // object per thread.
    qsizetype keyOf(QByteArrayView utf8, std::vector<std::uint8_t> &buffer) const;

private:
    UCollator *m_collator = nullptr;
};

} // namespace velmora
