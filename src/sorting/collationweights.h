#pragma once

#include "widereading.h"

#include <QCollator>
#include <QLocale>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <bit>
#include <bitset>
#include <cstdint>
#include <cstring>
#include <memory>

namespace velmora {

// The collator the text sort orders by: the locale's collation, case-insensitive,
// digit by digit. Every comparison of texts in a sort goes through one of these.
QCollator textCollator(const QLocale &collation = QLocale().collation());

// One collation element as the fast text sort models it: a primary weight (the base
// letter) and a secondary weight (the accent on it). Texts compare first by their
// primary weights, then, where those are all equal, by their secondary weights.
struct CollationUnit {
    std::uint8_t primary = 0;   // 1 and up, in the collator's order of base letters
    std::uint8_t secondary = 0; // 1 for the plain letter, higher for accents; 0 unknown
};

// How one character collates: one unit, or several where the collator expands it
// (æ as a and e), or none where its weights are unknown and only the collator can
// place it.
struct CharWeights {
    std::uint8_t count = 0;
    // Some character before this one makes a pair the collator reads as one letter.
    bool endsPair = false;
    std::uint16_t index = 0; // for pairOf
    std::array<CollationUnit, 3> units{};
};

// Collation weights of the characters of Windows-1252, derived from the collator
// itself by comparing short probe texts, so they follow whatever the collator does in
// the current locale. The derivation checks itself on every text of one and two of
// these characters; a character it cannot place exactly stays unknown, and a pair that
// the collator reads as one letter (Czech "ch", Danish "aa") is noted, so that a text
// holding it is left to the collator from there. Ordering texts by these weights
// never contradicts the collator; where they tie or stop, the collator decides.
class CollationWeights {
public:
    static constexpr int indexCount = 256 + 32;

    // Derives the weights of `collator`, which must compare as textCollator() does.
    explicit CollationWeights(const QCollator &collator);

    // The weights for textCollator(collation), derived once per locale and kept.
    static std::shared_ptr<const CollationWeights> forLocale(const QLocale &collation);

    const CharWeights &of(char32_t ch) const {
        return ch < m_latin1.size() ? m_latin1[ch] : beyondLatin1(ch);
    }
    const CharWeights &ofAscii(unsigned char ch) const { return m_latin1[ch]; }
    // The primary weight of a byte that is an ASCII character of one plain unit, which
    // never ends a pair; 0 for any other byte.
    std::uint8_t plainAscii(unsigned char byte) const { return m_plainAscii[byte]; }
    // The primary weights of the characters the wide reading reads (see widereading).
    const widereading::Tables &wideTables() const { return m_wideTables; }
    const CharWeights &unknown() const { return m_unknown; }
    // The primary weights of a known character, the first in the second lowest byte
    // and so on, with their count in the lowest, and fixedEndsPair there where some
    // character before it makes a pair with it; 0 for an unknown one.
    static constexpr std::uint32_t fixedEndsPair = 0x80;
    std::uint32_t fixedPrimaries(char32_t ch) const {
        if (ch < m_fixedBelow.size())
            return m_fixedBelow[ch];
        return ch - punctuationStart < m_fixedPunctuation.size()
                   ? m_fixedPunctuation[ch - punctuationStart]
                   : 0;
    }
    // Whether the known characters of these indexes, one after the other, make a pair
    // the collator reads as one letter.
    bool isPair(std::uint16_t first, std::uint16_t second) const {
        return m_pairs[size_t(first) * indexCount + second];
    }

    // Whether accents count from the end of a text, as in Canadian French: between
    // texts of equal letters, the last accent that differs decides.
    bool accentsFromEnd() const { return m_accentsFromEnd; }

    // Characters with known weights.
    int knownCount() const;

private:
    // Windows-1252's quotes, dashes, the euro and the like.
    static constexpr char32_t punctuationStart = 0x2000;

    const CharWeights &beyondLatin1(char32_t ch) const;

    std::array<CharWeights, 256> m_latin1{};
    std::array<std::uint8_t, 256> m_plainAscii{};
    widereading::Tables m_wideTables;
    // fixedPrimaries of the characters of up to two UTF-8 bytes, and of those from
    // punctuationStart on.
    std::array<std::uint32_t, 0x800> m_fixedBelow{};
    std::array<std::uint32_t, 0x140> m_fixedPunctuation{};
    // The characters Windows-1252 holds beyond Latin-1, sorted, with their weights.
    std::array<char32_t, 32> m_extraChars{};
    std::array<CharWeights, 32> m_extraWeights{};
    int m_extraCount = 0;
    CharWeights m_unknown{};
    bool m_accentsFromEnd = false;
    std::bitset<size_t(indexCount) * indexCount> m_pairs;
};

// Reads the characters of a text's UTF-8 bytes with their weights. A character the
// weights do not know, one that makes a noted pair with the one before, and bytes
// that are not UTF-8 read as unknown.
class WeightedChars {
public:
    WeightedChars(QByteArrayView utf8, const CollationWeights &weights)
        : m_begin(reinterpret_cast<const unsigned char *>(utf8.data())), m_p(m_begin),
          m_end(m_p + utf8.size()), m_weights(weights) {}

    bool atEnd() const { return m_p >= m_end; }
    // Where the reading is: every byte before it has been looked at, none after.
    const unsigned char *position() const { return m_p; }

    // Reads plain ASCII characters (see plainAscii) while the text has them, up to
    // `most` and at most eight: their weights go into the top bytes of `packed`, the
    // first highest, zeros after them. Returns how many it read.
    Q_ALWAYS_INLINE int takePlain(int most, std::uint64_t &packed) {
        const int taken = plainAt(m_p, m_end, m_weights, most, packed);
        if (taken > 0) {
            m_p += taken;
            m_previous = m_weights.ofAscii(m_p[-1]).index;
        }
        return taken;
    }

    // Writes the primary weights of units [first, first + count) of a text that is likely
    // to go on beyond them to out[0, count), with room for 64 more, and returns true
    // where it does: where every character up to the first one past them is known and
    // makes no pair with the one before. Each of those units' keys then leaves the
    // order open whatever the accents, so this reading looks at no accents. False
    // otherwise. `wide`: 64 bytes at a time (widereading), where available.
    bool primariesOfLong(int first, int count, std::uint8_t *out,
                         bool wide = widereading::available()) {
        // The reading's place in a local: a store to `out` might change a member.
        const unsigned char *p = m_p;
        const auto nextFixed = [&] {
            const unsigned char *at = p;
            const char32_t ch = *p < 0x80 ? char32_t(*p++) : decodeAt(p, m_end);
            const std::uint32_t fixed = m_weights.fixedPrimaries(ch);
            return (fixed & CollationWeights::fixedEndsPair) && pairsWithBefore(at, ch) ? 0 : fixed;
        };
        // Weights at the top of `packed` (as plainAt gives them) from unit `at` on, those
        // before the units left out.
        const auto put = [&](int at, std::uint64_t packed) {
            if (at >= first)
                qToBigEndian(packed, out + (at - first));
            else if (at + 8 > first)
                qToBigEndian(packed << (8 * (first - at)), out);
        };
        const int last = first + count;
        int units = 0;
        int lastStart = 0; // where the units of the last character start
        bool known = true;
        bool ahead = true; // the wider reading goes on
        // A character of several bytes the wider reading may know begins at p (its lead
        // byte is 0xC2, 0xC3, 0xC5 or 0xE2; see widereading::Tables).
        const auto wideLead = [&] {
            return p < m_end && ((*p & 0xFE) == 0xC2 || *p == 0xC5 || *p == 0xE2);
        };
        while (units < last) {
            int bytes = 0;
            int taken = 0;
            int lastUnits = 1;  // of the last character read
            bool whole = false; // the reading stopped at its own end, not at a character
            // Not at or right after a character it does not know: between such characters
            // the runs are short, and eight bytes are read quicker.
            const bool wideNow = wide && ahead && p < m_end && (*p < 0x80 || wideLead());
            if (wideNow) {
                std::array<std::uint8_t, 64> before; // where units before `first` are read
                const bool direct = units >= first;
                const widereading::Run run(
                    widereading::plainPrimaries(p, m_end - p, m_weights.wideTables(),
                                                direct ? out + (units - first) : before.data()));
                if (!direct && units + run.units > first)
                    std::memcpy(out, before.data() + (first - units),
                                size_t(units + run.units - first));
                bytes = run.bytes;
                taken = run.units;
                lastUnits = run.lastUnits;
                whole = run.whole();
            } else {
                std::uint64_t plain = 0;
                bytes = taken = plainAt(p, m_end, m_weights, 8, plain);
                put(units, plain);
                whole = taken == 8;
            }
            if (bytes > 0) {
                p += bytes;
                units += taken;
                lastStart = units - lastUnits;
            }
            // Where a character of several bytes stopped eight bytes, the wider reading
            // takes it; one it stopped at itself goes the slow way.
            ahead = whole || (wide && !wideNow && bytes > 0 && wideLead());
            // Else the text ends, or a character that is not plain follows.
            if (units >= last || ahead)
                continue;
            const std::uint32_t fixed = p < m_end ? nextFixed() : 0;
            if (fixed == 0) {
                known = false;
                break;
            }
            lastStart = units;
            // Its up to three weights, the first highest.
            put(units, std::uint64_t((fixed >> 8) & 0xFF) << 56 |
                           std::uint64_t((fixed >> 16) & 0xFF) << 48 |
                           std::uint64_t(fixed >> 24) << 40);
            units += int(fixed & ~CollationWeights::fixedEndsPair & 0xFF);
        }
        // Where the last character reaches the end of the units, a known one must
        // follow, or the text end where that character goes on beyond them.
        if (known && lastStart < last)
            known = p < m_end ? nextFixed() != 0 : units > last;
        m_p = p;
        return known;
    }

    Q_ALWAYS_INLINE const CharWeights &next() {
        const CharWeights &w = *m_p < 0x80 ? m_weights.ofAscii(*m_p++) : m_weights.of(decode());
        if (w.endsPair && m_previous >= 0 && m_weights.isPair(std::uint16_t(m_previous), w.index))
            return m_weights.unknown();
        m_previous = w.count > 0 ? w.index : -1;
        return w;
    }

private:
    // Whether the character `ch` at `at`, which ends some pair, may make one with the
    // character before it: where that is ASCII, as next() finds; where it is not, it
    // is taken to.
    bool pairsWithBefore(const unsigned char *at, char32_t ch) const {
        if (at == m_begin)
            return false;
        return at[-1] >= 0x80 ||
               m_weights.isPair(m_weights.ofAscii(at[-1]).index, m_weights.of(ch).index);
    }

    // The weights of the plain ASCII characters at p, as takePlain gives them: eight
    // at once, as one word, where a character at a time each waited on the one before.
    static Q_ALWAYS_INLINE int plainAt(const unsigned char *p, const unsigned char *end,
                                       const CollationWeights &weights, int most,
                                       std::uint64_t &packed) {
        packed = 0;
        if (most <= 0)
            return 0;
        const qsizetype left = end - p;
        std::uint64_t plain = 0;
        if (left >= 8) {
            for (int i = 0; i < 8; ++i)
                plain |= std::uint64_t(weights.plainAscii(p[i])) << (56 - 8 * i);
        } else {
            for (int i = 0; i < left; ++i)
                plain |= std::uint64_t(weights.plainAscii(p[i])) << (56 - 8 * i);
        }
        // The high bit of each byte that is zero, and of no other.
        constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
        const std::uint64_t zeros = ~(((plain & low7) + low7) | plain | low7);
        const int taken =
            std::min({std::countl_zero(zeros) / 8, most, int(std::min<qsizetype>(left, 8))});
        if (taken > 0)
            packed = plain & (~std::uint64_t(0) << (64 - 8 * taken));
        return taken;
    }

    // The character of two or three bytes at m_p, which it passes; anything else,
    // well-formed or not, reads as a character the weights do not know.
    char32_t decode() { return decodeAt(m_p, m_end); }

    static char32_t decodeAt(const unsigned char *&p, const unsigned char *end) {
        constexpr char32_t none = 0xFFFFFFFF;
        const unsigned char lead = *p;
        if (lead >= 0xC2 && lead <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
            const char32_t ch = (char32_t(lead & 0x1F) << 6) | (p[1] & 0x3F);
            p += 2;
            return ch;
        }
        if (lead >= 0xE0 && lead <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
            (p[2] & 0xC0) == 0x80) {
            const char32_t ch =
                (char32_t(lead & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            if (ch >= 0x800 && (ch < 0xD800 || ch > 0xDFFF)) {
                p += 3;
                return ch;
            }
        }
        ++p;
        return none;
    }

    const unsigned char *m_begin;
    const unsigned char *m_p;
    const unsigned char *m_end;
    const CollationWeights &m_weights;
    int m_previous = -1;
};

} // namespace velmora
