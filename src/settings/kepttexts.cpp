/*
 * Seeds a hash with the built-in English for both key lists, so a text that keep never replaces
 * still reads in English.
 */
#include "kepttexts.h"

namespace velmora {

KeptTexts::KeptTexts() {
    for (QStringView k : keys)
        m_texts.insert(k.toString(), StringTable::englishDefault(k).value_or(QString()));
    for (QStringView k : moreKeys)
        m_texts.insert(k.toString(), StringTable::englishDefault(k).value_or(QString()));
}

void KeptTexts::keep(QStringView key, const QString &value) {
    m_texts.insert(key.toString(), value);
}

// A key that was never stored gives a null string.
QString KeptTexts::text(QStringView key) const {
    return m_texts.value(key.toString());
}

} // namespace velmora
