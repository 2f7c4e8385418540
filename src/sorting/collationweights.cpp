// Collation weights for the Windows-1252 characters, derived once per locale from the
// collator itself. Longer than most files: the derivation, its checks against the
// collator and the tables it fills are one piece of work.

#include "collationweights.h"

#include "table/textencoding.h"

#include <QMutex>
#include <QString>

#include <algorithm>
#include <map>
#include <numeric>
#include <set>
#include <vector>

namespace velmora {

QCollator textCollator(const QLocale &collation) {
    QCollator collator(collation);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    return collator;
}

namespace {

constexpr int maxUnits = 3;
// Each round notes the pairs and drops the characters a failed check points at; the
// contractions of a locale in their variants of case and accent may take a few.
constexpr int maxRounds = 12;

QString textOf(char32_t ch) {
    return QString(QChar(char16_t(ch)));
}

// Printable ASCII, Latin-1 from the no-break space on, and the characters
// Windows-1252 adds in 0x80 to 0x9F.
std::vector<char32_t> candidateChars() {
    std::vector<char32_t> out;
    for (char32_t ch = 0x20; ch < 0x7F; ++ch)
        out.push_back(ch);
    for (char32_t ch = 0xA0; ch < 0x100; ++ch)
        out.push_back(ch);
    for (int byte = 0x80; byte < 0xA0; ++byte) {
        const char32_t ch = textencoding::windows1252ToUnicode(static_cast<unsigned char>(byte));
        if (ch >= 0x100)
            out.push_back(ch);
    }
    return out;
}

using WeightMap = std::map<char32_t, CharWeights>;

// One pass of the derivation over the characters not yet dropped.
class Derivation {
public:
    Derivation(const QCollator &collator, const std::vector<char32_t> &chars)
        : m_collator(collator) {
        for (char32_t ch : chars)
            (ch < 0x80 ? m_ascii : m_others).push_back(ch);
    }

    WeightMap run() {
        groupAscii();
        if (m_groups.size() < 4)
            return {};
        m_gaps.resize(m_groups.size() + 1);
        for (char32_t ch : m_others)
            place(ch);
        for (auto &gap : m_gaps)
            splitGap(gap);
        if (!rankPrimaries()) {
            // Too many letters of their own: keep only those spelled with ASCII letters.
            for (auto &gap : m_gaps)
                gap.clear();
            rankPrimaries();
        }
        return weights();
    }

private:
    // A single primary weight shared by characters that differ at most in accents.
    struct PrimaryClass {
        std::vector<char32_t> members;
        int rank = 0;
    };

    int cmp(const QString &a, const QString &b) const { return m_collator.compare(a, b); }
    QString probe(int group) const { return textOf(m_groups[size_t(group)].members.front()); }

    // Whether `a` and `b` have the same primary weights. Appending the lowest and
    // highest letters tells: any difference in primaries, or one having more of them,
    // makes one of the four comparisons come out the other way.
    bool samePrimary(const QString &a, const QString &b) const {
        return cmp(a + m_low, b + m_low2) < 0 && cmp(a + m_high, b + m_high2) > 0 &&
               cmp(a + m_low2, b + m_low) > 0 && cmp(a + m_high2, b + m_high) < 0;
    }

    // Sorts the ASCII characters and gathers them into classes of one primary weight:
    // characters the collator finds equal (a and A), and characters it ranks as accents
    // of another one (y of i in Lithuanian).
    void groupAscii() {
        std::vector<QString> texts;
        for (char32_t ch : m_ascii)
            texts.push_back(textOf(ch));
        std::vector<size_t> order(texts.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&](size_t a, size_t b) { return cmp(texts[a], texts[b]) < 0; });
        std::vector<std::vector<char32_t>> equal;
        for (size_t i = 0; i < order.size(); ++i) {
            if (i == 0 || cmp(texts[order[i - 1]], texts[order[i]]) != 0)
                equal.emplace_back();
            equal.back().push_back(m_ascii[order[i]]);
        }
        if (equal.size() < 4)
            return;
        m_low = textOf(equal[0].front());
        m_low2 = textOf(equal[1].front());
        m_high2 = textOf(equal[equal.size() - 2].front());
        m_high = textOf(equal.back().front());
        for (const std::vector<char32_t> &group : equal) {
            if (!m_groups.empty() &&
                samePrimary(textOf(group.front()), textOf(m_groups.back().members.front()))) {
                m_groups.back().members.insert(m_groups.back().members.end(), group.begin(),
                                               group.end());
            } else {
                m_groups.push_back({group, 0});
            }
        }
    }

    // The number of ASCII groups g for which `below(g)` holds, where it holds for a
    // leading run of groups.
    template <typename Below> int countBelow(Below below) const {
        int lo = 0;
        int hi = int(m_groups.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (below(mid))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    // Spells `ch` with ASCII letters where its primaries are theirs (é as e, æ as a e),
    // else files it as a letter of its own between two ASCII groups.
    void place(char32_t ch) {
        const QString text = textOf(ch);
        QString spelled;
        std::vector<int> groups;
        for (int n = 0; n < maxUnits; ++n) {
            const int count = countBelow([&](int g) { return cmp(spelled + probe(g), text) <= 0; });
            if (count == 0)
                break;
            spelled += probe(count - 1);
            groups.push_back(count - 1);
            if (samePrimary(text, spelled)) {
                m_spelled[ch] = groups;
                if (groups.size() == 1)
                    m_groups[size_t(groups.front())].members.push_back(ch);
                return;
            }
        }
        // Whole ASCII groups below it, and it wholly below the next group.
        const int gap = countBelow([&](int g) { return cmp(probe(g) + m_high, text + m_low) < 0; });
        if (gap == int(m_groups.size()) || cmp(text + m_high, probe(gap) + m_low) < 0)
            m_gaps[size_t(gap)].push_back({{ch}, 0});
    }

    // The letters of their own in one gap, each a class of one, become classes of
    // characters with equal primaries, in the collator's order.
    void splitGap(std::vector<PrimaryClass> &gap) {
        if (gap.empty())
            return;
        std::vector<char32_t> chars;
        for (const PrimaryClass &c : gap)
            chars.push_back(c.members.front());
        std::stable_sort(chars.begin(), chars.end(),
                         [&](char32_t a, char32_t b) { return cmp(textOf(a), textOf(b)) < 0; });
        gap.clear();
        for (char32_t ch : chars) {
            const QString text = textOf(ch);
            if (!gap.empty()) {
                const QString last = textOf(gap.back().members.front());
                if (samePrimary(text, last)) {
                    gap.back().members.push_back(ch);
                    continue;
                }
                if (cmp(last + m_high, text + m_low) >= 0)
                    continue; // neither the same letter nor wholly after it: unknown
            }
            gap.push_back({{ch}, 0});
        }
    }

    bool rankPrimaries() {
        int rank = 0;
        for (size_t k = 0; k < m_gaps.size(); ++k) {
            for (PrimaryClass &c : m_gaps[k])
                c.rank = ++rank;
            if (k < m_groups.size())
                m_groups[k].rank = ++rank;
        }
        return rank <= 255;
    }

    // Secondary weights within one class: the collator's order of its members, the
    // plain letter (the first, or the ASCII one) weighing 1. Members that sort below
    // the plain letter do not fit the model and stay unknown.
    void rankSecondaries(const PrimaryClass &c, bool hasAscii, WeightMap &out) const {
        std::vector<char32_t> members = c.members;
        std::stable_sort(members.begin(), members.end(),
                         [&](char32_t a, char32_t b) { return cmp(textOf(a), textOf(b)) < 0; });
        int secondary = 0;
        bool started = !hasAscii;
        for (size_t i = 0; i < members.size(); ++i) {
            const bool newGroup = i == 0 || cmp(textOf(members[i - 1]), textOf(members[i])) != 0;
            if (!started) {
                if (members[i] >= 0x80)
                    continue;
                started = true;
                secondary = 1;
            } else if (newGroup) {
                ++secondary;
            }
            if (secondary > 255)
                break;
            CharWeights w;
            w.count = 1;
            w.units[0] = {std::uint8_t(c.rank), std::uint8_t(secondary)};
            out[members[i]] = w;
        }
    }

    WeightMap weights() const {
        WeightMap out;
        for (const PrimaryClass &g : m_groups)
            rankSecondaries(g, true, out);
        for (const auto &gap : m_gaps) {
            for (const PrimaryClass &c : gap)
                rankSecondaries(c, false, out);
        }
        // Expansions: the primaries are known, the accents on them are left to the
        // collator.
        for (const auto &[ch, groups] : m_spelled) {
            if (groups.size() < 2)
                continue;
            CharWeights w;
            w.count = std::uint8_t(groups.size());
            for (size_t i = 0; i < groups.size(); ++i)
                w.units[i] = {std::uint8_t(m_groups[size_t(groups[i])].rank), 0};
            out[ch] = w;
        }
        return out;
    }

    const QCollator &m_collator;
    std::vector<char32_t> m_ascii;
    std::vector<char32_t> m_others;
    std::vector<PrimaryClass> m_groups;            // ASCII groups, in order
    std::vector<std::vector<PrimaryClass>> m_gaps; // gap k lies just below group k
    std::map<char32_t, std::vector<int>> m_spelled;
    QString m_low, m_low2, m_high2, m_high;
};

// A text of one or two characters, with what the weights say about it: primary and
// secondary weights packed high byte first, so that comparing the numbers compares
// the weights, a shorter text first.
struct Probe {
    std::uint64_t primary = 0;
    std::uint64_t secondary = 0; // 0 where an accent is unknown
    std::array<char16_t, 2> chars{};
    std::uint8_t length = 0;

    QStringView text() const { return QStringView(chars.data(), length); }
    bool secondaryKnown() const { return secondary != 0; }
};
static_assert(2 * maxUnits <= 8);

std::vector<Probe> probesOf(const WeightMap &weights,
                            const std::set<std::pair<char32_t, char32_t>> &pairs,
                            bool accentsFromEnd) {
    const std::vector<std::pair<char32_t, CharWeights>> alphabet(weights.begin(), weights.end());
    std::vector<Probe> probes;
    probes.reserve(alphabet.size() * (alphabet.size() + 1));
    const auto add = [&](std::initializer_list<size_t> letters) {
        Probe p;
        bool known = true;
        int units = 0;
        std::array<std::uint8_t, 2 * maxUnits> secondary{};
        for (size_t letter : letters) {
            const auto &[ch, w] = alphabet[letter];
            p.chars[p.length++] = char16_t(ch);
            for (int i = 0; i < w.count; ++i, ++units) {
                p.primary |= std::uint64_t(w.units[size_t(i)].primary) << (56 - 8 * units);
                secondary[size_t(units)] = w.units[size_t(i)].secondary;
                known = known && w.units[size_t(i)].secondary != 0;
            }
        }
        if (accentsFromEnd)
            std::reverse(secondary.begin(), secondary.begin() + units);
        for (int i = 0; known && i < units; ++i)
            p.secondary |= std::uint64_t(secondary[size_t(i)]) << (56 - 8 * i);
        probes.push_back(p);
    };
    for (size_t a = 0; a < alphabet.size(); ++a) {
        add({a});
        for (size_t b = 0; b < alphabet.size(); ++b) {
            if (!pairs.count({alphabet[a].first, alphabet[b].first}))
                add({a, b});
        }
    }
    return probes;
}

using PairSet = std::set<std::pair<char32_t, char32_t>>;

// What a check finds wrong: characters whose own weights are wrong, and pairs that the
// collator reads as one letter.
struct Verdict {
    std::set<char32_t> chars;
    PairSet pairs;
    bool clean() const { return chars.empty() && pairs.empty(); }
};

// Orders every text of one and two known characters (but the noted pairs) by the
// weights, the collator only where they leave accents open, and compares each
// neighbour pair with the collator. Since the collator's order is total, agreement on
// all neighbours means the weights order these texts exactly as it does. Where they
// disagree, a text of two characters is taken for a pair read as one letter, and
// texts of one character for characters with wrong weights.
Verdict check(const QCollator &collator, const WeightMap &weights, const PairSet &pairs,
              bool accentsFromEnd) {
    std::vector<Probe> probes = probesOf(weights, pairs, accentsFromEnd);
    const auto byWeights = [&](const Probe &a, const Probe &b) {
        if (a.primary != b.primary)
            return a.primary < b.primary ? -1 : 1;
        if (a.secondaryKnown() && b.secondaryKnown())
            return a.secondary == b.secondary ? 0 : (a.secondary < b.secondary ? -1 : 1);
        const int c = collator.compare(a.text(), b.text());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    };
    // By the weights alone first; then runs of equal primaries that hold unknown
    // accents by the collator too, with a merge sort, which stays well defined should
    // the weights be wrong.
    std::sort(probes.begin(), probes.end(), [](const Probe &a, const Probe &b) {
        return a.primary != b.primary ? a.primary < b.primary : a.secondary < b.secondary;
    });
    for (size_t begin = 0; begin < probes.size();) {
        size_t end = begin + 1;
        bool open = !probes[begin].secondaryKnown();
        for (; end < probes.size() && probes[end].primary == probes[begin].primary; ++end)
            open = open || !probes[end].secondaryKnown();
        if (open)
            std::stable_sort(probes.begin() + qsizetype(begin), probes.begin() + qsizetype(end),
                             [&](const Probe &a, const Probe &b) { return byWeights(a, b) < 0; });
        begin = end;
    }

    Verdict verdict;
    for (size_t i = 1; i < probes.size(); ++i) {
        const Probe &a = probes[i - 1];
        const Probe &b = probes[i];
        const int truth = collator.compare(a.text(), b.text());
        if (truth <= 0 && (truth == 0) == (byWeights(a, b) == 0))
            continue;
        bool pair = false;
        for (const Probe *p : {&a, &b}) {
            if (p->length == 2) {
                verdict.pairs.insert({p->chars[0], p->chars[1]});
                pair = true;
            }
        }
        if (pair)
            continue;
        // Two single characters: the one beyond ASCII, if either is, since dropping a
        // common letter would slow every text down.
        const bool foreign = a.chars[0] >= 0x80 || b.chars[0] >= 0x80;
        for (const Probe *p : {&a, &b}) {
            if (!foreign || p->chars[0] >= 0x80)
                verdict.chars.insert(p->chars[0]);
        }
    }
    return verdict;
}

enum class AccentOrder { FromStart, FromEnd, Unclear };

// Which accent decides between texts of the same letters, the first or the last, as
// the collator has it: "éxe" and "exé" tell, for a few letters with an accent.
AccentOrder accentOrder(const QCollator &collator, const WeightMap &weights) {
    std::map<int, std::pair<char32_t, char32_t>> plainAndAccented; // by primary weight
    for (const auto &[ch, w] : weights) {
        if (w.count != 1)
            continue;
        auto &[plain, accented] = plainAndAccented[w.units[0].primary];
        if (w.units[0].secondary == 1 && !plain)
            plain = ch;
        else if (w.units[0].secondary > 1 && !accented)
            accented = ch;
    }
    int fromStart = 0;
    int fromEnd = 0;
    int neither = 0;
    char32_t between = 0; // a plain letter of the class before
    for (const auto &[primary, letters] : plainAndAccented) {
        const auto &[plain, accented] = letters;
        if (plain && accented && between) {
            const QString x = textOf(plain);
            const QString accentedX = textOf(accented);
            const QString b = textOf(between);
            const int c = collator.compare(accentedX + b + x, x + b + accentedX);
            if (c > 0)
                ++fromStart;
            else if (c < 0)
                ++fromEnd;
            else
                ++neither;
            if (fromStart + fromEnd + neither >= 3)
                break;
        }
        if (plain)
            between = plain;
    }
    if (neither > 0 || (fromStart > 0 && fromEnd > 0))
        return AccentOrder::Unclear;
    return fromEnd > 0 ? AccentOrder::FromEnd : AccentOrder::FromStart;
}

// Leaves the accents to the collator: every letter with one gets an unknown accent.
void forgetAccents(WeightMap &weights) {
    for (auto &[ch, w] : weights) {
        for (int i = 0; i < w.count; ++i) {
            if (w.units[size_t(i)].secondary > 1)
                w.units[size_t(i)].secondary = 0;
        }
    }
}

bool sameWeights(const CharWeights &a, const CharWeights &b) {
    if (a.count != b.count)
        return false;
    for (int i = 0; i < a.count; ++i) {
        if (a.units[size_t(i)].primary != b.units[size_t(i)].primary ||
            a.units[size_t(i)].secondary != b.units[size_t(i)].secondary)
            return false;
    }
    return true;
}

// A pair read as one letter is so in other case too: notes, for each pair, every pair
// of characters with the same weights as its two.
void addPairs(const PairSet &found, const WeightMap &weights, PairSet &pairs) {
    for (const auto &[first, second] : found) {
        const auto a = weights.find(first);
        const auto b = weights.find(second);
        if (a == weights.end() || b == weights.end())
            continue;
        for (const auto &[x, wx] : weights) {
            if (!sameWeights(wx, a->second))
                continue;
            for (const auto &[y, wy] : weights) {
                if (sameWeights(wy, b->second))
                    pairs.insert({x, y});
            }
        }
    }
}

} // namespace

CollationWeights::CollationWeights(const QCollator &collator) {
    std::vector<char32_t> chars = candidateChars();
    WeightMap weights;
    PairSet pairs;
    bool settled = false;
    bool derive = true;
    for (int round = 0; round < maxRounds && !settled; ++round) {
        if (derive) {
            weights = Derivation(collator, chars).run();
            const AccentOrder order = accentOrder(collator, weights);
            if (order == AccentOrder::Unclear)
                forgetAccents(weights);
            m_accentsFromEnd = order == AccentOrder::FromEnd;
        }
        const Verdict verdict = check(collator, weights, pairs, m_accentsFromEnd);
        settled = verdict.clean();
        addPairs(verdict.pairs, weights, pairs);
        std::erase_if(chars, [&](char32_t ch) { return verdict.chars.count(ch) > 0; });
        derive = !verdict.chars.empty();
    }
    if (!settled)
        return; // nothing known: the collator sorts alone

    std::map<char32_t, std::uint16_t> indexes;
    for (auto &[ch, w] : weights) {
        if (ch < m_latin1.size()) {
            w.index = std::uint16_t(ch);
        } else if (m_extraCount < int(m_extraChars.size())) {
            w.index = std::uint16_t(m_latin1.size() + size_t(m_extraCount));
            m_extraChars[size_t(m_extraCount++)] = ch; // the map gives them in order
        } else {
            continue;
        }
        indexes[ch] = w.index;
    }
    for (const auto &[first, second] : pairs) {
        if (indexes.count(first) && indexes.count(second)) {
            m_pairs.set(size_t(indexes[first]) * indexCount + indexes[second]);
            weights[second].endsPair = true;
        }
    }
    for (const auto &[ch, w] : weights) {
        if (!indexes.count(ch))
            continue;
        if (ch < m_latin1.size())
            m_latin1[ch] = w;
        else
            m_extraWeights[size_t(w.index - m_latin1.size())] = w;
    }
    for (size_t ch = 0; ch < 0x80; ++ch) {
        const CharWeights &w = m_latin1[ch];
        if (w.count == 1 && w.units[0].secondary == 1 && !w.endsPair)
            m_plainAscii[ch] = w.units[0].primary;
    }
    // The wide reading's weights: of characters of one unit, or of two units and two
    // bytes (`before` their first unit's).
    const auto wide = [&](char32_t ch, std::uint8_t &last, std::uint8_t *before) {
        const CharWeights &w = of(ch);
        if (w.count == 0 || w.count > (before ? 2 : 1) || w.endsPair)
            return;
        last = w.units[size_t(w.count - 1)].primary;
        if (w.count == 2)
            *before = w.units[0].primary;
    };
    widereading::Tables &t = m_wideTables;
    for (size_t ch = 0; ch < 0x80; ++ch)
        wide(char32_t(ch), t.last[ch], nullptr);
    for (size_t k = 0; k < t.latinBefore.size(); ++k)
        wide(char32_t(0x80 + k), t.last[0x80 + k], &t.latinBefore[k]);
    for (size_t k = 0; k < t.extendedLast.size(); ++k)
        wide(char32_t(0x140 + k), t.extendedLast[k], &t.extendedBefore[k]);
    for (size_t k = 0; k < t.punctuationLast.size(); ++k)
        wide(char32_t(k < 0x40 ? 0x2000 + k : 0x2080 + (k - 0x40)), t.punctuationLast[k], nullptr);
    const auto fixed = [](const CharWeights &w) {
        std::uint32_t primaries = w.count == 0 ? 0 : w.count | (w.endsPair ? fixedEndsPair : 0);
        for (int i = 0; i < w.count; ++i)
            primaries |= std::uint32_t(w.units[size_t(i)].primary) << (8 * (i + 1));
        return primaries;
    };
    for (size_t ch = 0; ch < m_fixedBelow.size(); ++ch)
        m_fixedBelow[ch] = fixed(of(char32_t(ch)));
    for (size_t k = 0; k < m_fixedPunctuation.size(); ++k)
        m_fixedPunctuation[k] = fixed(of(punctuationStart + char32_t(k)));
}

const CharWeights &CollationWeights::beyondLatin1(char32_t ch) const {
    const auto end = m_extraChars.begin() + m_extraCount;
    const auto it = std::lower_bound(m_extraChars.begin(), end, ch);
    if (it == end || *it != ch)
        return m_unknown;
    return m_extraWeights[size_t(it - m_extraChars.begin())];
}

int CollationWeights::knownCount() const {
    const auto known = [](const CharWeights &w) { return w.count > 0; };
    return int(std::count_if(m_latin1.begin(), m_latin1.end(), known)) + m_extraCount;
}

std::shared_ptr<const CollationWeights> CollationWeights::forLocale(const QLocale &collation) {
    static QMutex mutex;
    static std::map<QString, std::shared_ptr<const CollationWeights>> derived;
    // The name alone does not tell the C locale from English.
    const QString key = collation.name() + u'|' + collation.bcp47Name();
    const QMutexLocker lock(&mutex);
    std::shared_ptr<const CollationWeights> &entry = derived[key];
    if (!entry)
        entry = std::make_shared<const CollationWeights>(textCollator(collation));
    return entry;
}

} // namespace velmora
