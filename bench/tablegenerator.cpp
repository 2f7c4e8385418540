/*
 * Generates tab-separated tables whose bytes depend on nothing but the TableShape. Lexicon encodes
 * the word lists once, a Random seeded from the shape makes the choices, appendField adds one
 * field to a buffer, and writeTable walks rows and columns and hands the buffer to the device in
 * pieces. A single random stream runs through all fields, so an added, removed or reordered draw
 * changes everything after it. The same holds for the length of a word list, since it is the bound
 * of a draw.
 */
#include "tablegenerator.h"

#include <QBuffer>
#include <QDate>
#include <QList>
#include <QStringView>

#include <charconv>
#include <initializer_list>

namespace velmora::benchdata {

namespace {

// Every text fits Windows-1252, including the letters it keeps in 0x80 to 0x9F.
constexpr std::initializer_list<QStringView> firstNames = {
    u"Ana",    u"José",    u"Zoë",   u"Élodie", u"Lukás", u"Šimon", u"Žofia",  u"Øyvind",
    u"Ñusta",  u"Ángel",   u"émile", u"Ève",    u"Björn", u"Chloé", u"Günter", u"Inès",
    u"Jürgen", u"Maël",    u"Noémi", u"Özge",   u"Pål",   u"René",  u"Sören",  u"Thérèse",
    u"Ümit",   u"Yannick", u"ana",   u"jose",   u"Zoe",   u"Eve",   u"Bjorn",  u"Rene"};
// Many texts come in near pairs that differ only in case or accents (Smith and smith, Ruiz and
// Ruíz), so a locale-aware sort meets close comparisons.
constexpr std::initializer_list<QStringView> surnames = {
    u"García", u"Müller",  u"Ångström", u"O'Brien",  u"de la Cruz", u"van der Berg", u"Núñez",
    u"Dvorák", u"Œhlers",  u"Ærøe",     u"Smith",    u"smith",      u"Lopéz",        u"Lopez",
    u"Ruiz",   u"Ruíz",    u"Zúñiga",   u"Zuniga",   u"Eßer",       u"Esser",        u"Çelik",
    u"Celik",  u"Ødegård", u"Odegard",  u"d'Artois", u"D'Artois",   u"Straße",       u"Strasse",
    u"Šastný", u"Stastny", u"Ébert",    u"Ebert"};
// These also feed Sentence, UniqueText and the shared prefixes. None of the lists holds a tab or a
// line break, which is why fields are written without quoting.
constexpr std::initializer_list<QStringView> words = {
    u"apple",  u"Apple",   u"zebra",  u"Zebra",  u"éclair", u"Eclair",  u"résumé", u"resume",
    u"naïve",  u"naive",   u"façade", u"facade", u"coöp",   u"co-op",   u"piñata", u"pinata",
    u"über",   u"uber",    u"œuvre",  u"oeuvre", u"straße", u"strasse", u"table",  u"TABLE",
    u"delta",  u"Delta",   u"alpha",  u"Ålborg", u"10",     u"9",       u"100",    u"-5",
    u"a",      u"b",       u"z",      u"Z",      u"ça",     u"cañón",   u"canon",  u"Canon",
    u"mañana", u"manana",  u"sœur",   u"soeur",  u"€uro",   u"euro",    u"…",      u"“quote”",
    u"x",      u"entries", u"column", u"report", u"list",   u"view",    u"window", u"print",
    u"save",   u"open",    u"sort",   u"Ærø",    u"Ørsted", u"ørsted",  u"Ångel",  u"angel"};
// The find works in measure.h look for Lyon, Zürich and Mal.ga, so a change here moves their match
// counts. With 32 cities, "Lyon" falls on about 31,250 of a million City fields, and twice that
// when case is ignored.
constexpr std::initializer_list<QStringView> cities = {
    u"São Paulo",  u"Zürich", u"Kraków", u"Malmö",  u"Reykjavík", u"Besançon", u"Köln",
    u"Cologne",    u"Málaga", u"Malaga", u"Århus",  u"Aarhus",    u"Ödeshög",  u"Odeshog",
    u"Bogotá",     u"Bogota", u"Genève", u"Geneva", u"Nîmes",     u"Nimes",    u"Düsseldorf",
    u"Dusseldorf", u"Pécs",   u"Pecs",   u"Lyon",   u"lyon",      u"Oslo",     u"Ørsta",
    u"Sevilla",    u"Évora",  u"Evora",  u"Žilina"};
constexpr std::initializer_list<QStringView> tags = {u"new", u"old", u"draft", u"final",
                                                     u"ok",  u"Ok",  u"é",     u"E"};

// splitmix64: small, fast and the same on every machine.
class Random {
public:
    explicit Random(quint64 seed) : m_state(seed) {}
    // The state moves on by an odd constant and wraps at 64 bits, which is well defined for
    // unsigned numbers, so it passes through all 2^64 values before repeating. Any seed will do, 0
    // included.
    quint64 next() {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // A number in [0, bound).
    quint64 below(quint64 bound) { return next() % bound; }
    // Both ends are included: between(1, 12) is 1 + below(12). `low` must not exceed `high`.
    qint64 between(qint64 low, qint64 high) { return low + qint64(below(quint64(high - low + 1))); }

private:
    quint64 m_state;
};

// Texts in the file's encoding, made once.
class Lexicon {
public:
    explicit Lexicon(TextEncoding encoding) {
        // Any encoding but Windows-1252 is built as plain UTF-8. The byte order mark belongs once
        // at the start of the file, where writeTable puts it, not in the words.
        const TextEncoding plain =
            encoding == TextEncoding::Windows1252 ? encoding : TextEncoding::Utf8;
        auto encodeAll = [plain](std::initializer_list<QStringView> texts) {
            QList<QByteArray> out;
            for (QStringView text : texts)
                out.append(textencoding::encode(text, plain));
            return out;
        };
        // The qualified names mean the lists above; a bare `firstNames` in here is the member
        // being filled.
        firstNames = encodeAll(benchdata::firstNames);
        surnames = encodeAll(benchdata::surnames);
        words = encodeAll(benchdata::words);
        cities = encodeAll(benchdata::cities);
        tags = encodeAll(benchdata::tags);
        // Starts of about 150 characters that long texts share.
        Random random(7);
        // Needs `words` filled, since a draw from an empty list would divide by zero. The
        // generator with a fixed seed of its own keeps these 16 prefixes the same for every
        // shape.seed and takes no draws from the rows.
        for (int i = 0; i < 16; ++i) {
            QByteArray prefix;
            // Counts bytes and adds whole words, so a prefix ends at 150 bytes or a little beyond;
            // an accented letter takes two bytes in UTF-8.
            while (prefix.size() < 150) {
                if (!prefix.isEmpty())
                    prefix.append(' ');
                prefix.append(words[qsizetype(random.below(quint64(words.size())))]);
            }
            prefixes.append(prefix);
        }
    }
    QList<QByteArray> firstNames, surnames, words, cities, tags, prefixes;
};

// Uses exactly one draw. The list must not be empty, and the reference is good only as long as the
// list is.
const QByteArray &pick(const QList<QByteArray> &list, Random &random) {
    return list[qsizetype(random.below(quint64(list.size())))];
}

// `minDigits` counts digits without the sign: 42 with 5 gives "00042", -5 with 2 gives "-05". The
// lowest qint64 cannot be negated and must not be passed; the values drawn below are far from it.
void appendNumber(QByteArray &out, qint64 value, int minDigits = 1) {
    char digits[24];
    if (value < 0) {
        out.append('-');
        value = -value;
    }
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (qsizetype pad = minDigits - (end - digits); pad > 0; --pad)
        out.append('0');
    out.append(digits, end - digits);
}

void appendField(QByteArray &out, Kind kind, const Lexicon &lex, Random &random) {
    switch (kind) {
    case Kind::Name:
        // First name and surname are drawn in separate statements. Joined in one expression, their
        // order would be left to the compiler and the bytes could differ between builds.
        out.append(pick(lex.firstNames, random));
        out.append(' ');
        out.append(pick(lex.surnames, random));
        break;
    case Kind::Words:
        for (quint64 n = 1 + random.below(3), i = 0; i < n; ++i) {
            if (i > 0)
                out.append(' ');
            out.append(pick(lex.words, random));
        }
        break;
    case Kind::Integer:
        // About one value in eleven is negative: 99,999 of the 1,099,999 possible.
        appendNumber(out, random.between(-99999, 999999));
        break;
    case Kind::Decimal:
        // The sign comes from the whole part: -12 and 5 give "-12.05". A whole part of 0 has no
        // sign, so nothing falls between -1 and 0.
        appendNumber(out, random.between(-9999, 99999));
        out.append('.');
        appendNumber(out, random.between(0, 99), 2);
        break;
    case Kind::Date:
        appendNumber(out, random.between(1950, 2030), 4);
        out.append('-');
        appendNumber(out, random.between(1, 12), 2);
        out.append('-');
        // Stopping at 28 makes each day valid in each month, with no need to look at the month's
        // length.
        appendNumber(out, random.between(1, 28), 2);
        break;
    case Kind::City:
        out.append(pick(lex.cities, random));
        break;
    case Kind::Code:
        out.append(char('A' + random.below(26)));
        out.append(char('A' + random.below(26)));
        out.append('-');
        appendNumber(out, random.between(0, 99999), 5);
        break;
    case Kind::Sentence: {
        const qsizetype target = qsizetype(8 + random.below(40));
        // `out` already holds the fields before this one, so the length is measured from here.
        // Whole words are added until the target of 8 to 47 bytes is reached or passed.
        const qsizetype start = out.size();
        while (out.size() - start < target) {
            if (out.size() > start)
                out.append(' ');
            out.append(pick(lex.words, random));
        }
        break;
    }
    case Kind::Amount:
        appendNumber(out, random.between(0, 999999999));
        break;
    case Kind::Tag:
        // One field in three stays empty; writeTable still adds its tab, so the columns keep their
        // places.
        if (random.below(3) != 0)
            out.append(pick(lex.tags, random));
        break;
    case Kind::UniqueText:
        // 64 words times 26^6 endings make about 20 billion texts, so a million rows hold only
        // some 25 repeated pairs.
        out.append(pick(lex.words, random));
        out.append(' ');
        for (int i = 0; i < 6; ++i)
            out.append(char('a' + random.below(26)));
        break;
    case Kind::ForeignText: {
        // First letter, letters in the block, whether the first is upper case
        static constexpr char32_t blocks[][2] = {
            {0x0430, 32}, {0x03B1, 25}, {0x4E00, 20000}, {0xAC00, 11172}, {0x1F600, 80}};
        // One block serves the whole text, so scripts do not mix within a field.
        const auto &block = blocks[random.below(5)];
        const qsizetype length = qsizetype(3 + random.below(10));
        QString text;
        for (qsizetype i = 0; i < length; ++i) {
            char32_t ch = block[0] + char32_t(random.below(block[1]));
            // Only the Cyrillic and Greek blocks have fewer than 40 letters. The tests run left to
            // right, so the other scripts use no draw here. Example: 0x0430 becomes 0x0410.
            if (i == 0 && block[1] < 40 && random.below(2) == 0)
                ch -= 0x20; // Cyrillic and Greek capitals
            // fromUcs4 gives two UTF-16 units for the emoji, which lie above 0xFFFF; a single
            // QChar could not hold them.
            text += QStringView(QChar::fromUcs4(ch));
        }
        out.append(text.toUtf8());
        break;
    }
    case Kind::LocaleMoment:
    case Kind::LocaleDate: {
        const bool withTime = kind == Kind::LocaleMoment;
        // Adding days to a real date gives valid dates only, 29 February included. The 73,000 days
        // run from 1950 into November 2149 with a time, and from 1850 into November 2049 without.
        const QDate date = QDate(withTime ? 1950 : 1850, 1, 1).addDays(qint64(random.below(73000)));
        appendNumber(out, date.month());
        out.append('/');
        appendNumber(out, date.day());
        out.append('/');
        appendNumber(out, date.year());
        if (withTime) {
            const int hour = int(random.below(24));
            out.append(' ');
            // Twelve-hour clock: hour 0 is 12 AM, 12 is 12 PM and 20 is 8 PM. Minutes are padded
            // to two digits, hours are not.
            appendNumber(out, hour % 12 == 0 ? 12 : hour % 12);
            out.append(':');
            appendNumber(out, qint64(random.below(60)), 2);
            out.append(hour < 12 ? " AM" : " PM");
        }
        break;
    }
    case Kind::SharedPrefix: {
        // One row in sixteen gets the same prefix, so two such texts can first differ only after
        // some 150 bytes. Another 50 to 110 bytes or slightly more follow.
        out.append(lex.prefixes[qsizetype(random.below(quint64(lex.prefixes.size())))]);
        const qsizetype target = qsizetype(50 + random.below(61));
        const qsizetype start = out.size();
        while (out.size() - start < target) {
            out.append(' ');
            out.append(pick(lex.words, random));
        }
        break;
    }
    }
}

} // namespace

// Relies on the first ten enumerators having the values 0 to 9 in this order: column 13 gives 3,
// Decimal. The titles in writeTable follow the same order and must change with it.
Kind columnKind(int column) {
    return static_cast<Kind>(column % 10);
}

// The order must match sortTitles in writeTable. Column 8 of a sort table gives index 2,
// LocaleMoment.
Kind columnKind(const TableShape &shape, int column) {
    static constexpr Kind sortKinds[] = {Kind::UniqueText, Kind::ForeignText,  Kind::LocaleMoment,
                                         Kind::LocaleDate, Kind::SharedPrefix, Kind::Integer};
    return shape.sortKinds ? sortKinds[column % 6] : columnKind(column);
}

bool writeTable(const TableShape &shape, QIODevice &device) {
    // ForeignText is appended as UTF-8 whatever the shape says, so the words of a sort table must
    // be UTF-8 too, or the file would mix encodings.
    const Lexicon lex(shape.sortKinds ? TextEncoding::Utf8 : shape.encoding);
    Random random(shape.seed);
    constexpr qsizetype piece = qsizetype(4) << 20;
    QByteArray out;
    // The 64 KB beyond the piece leave room for the row that crosses the 4 MB mark, so the buffer
    // need not grow for it.
    out.reserve(piece + (1 << 16));
    if (shape.encoding == TextEncoding::Utf8WithBom)
        out.append(textencoding::utf8Bom, 3);
    static constexpr const char *titles[] = {"Name", "Words", "Integer",  "Decimal", "Date",
                                             "City", "Code",  "Sentence", "Amount",  "Tag"};
    static constexpr const char *sortTitles[] = {"Text", "Foreign", "Moment",
                                                 "Day",  "Long",    "Integer"};
    for (int c = 0; c < shape.columns; ++c) {
        out.append(shape.sortKinds ? sortTitles[c % 6] : titles[c % 10]);
        // From the eleventh column on, titles carry the number of their round: column 25 of the
        // plain layout is "City3".
        if (c >= 10)
            appendNumber(out, c / 10 + 1);
        out.append('\t');
    }
    out.append("\r\n");
    for (qsizetype row = 0; row < shape.entries; ++row) {
        for (int c = 0; c < shape.columns; ++c) {
            appendField(out, columnKind(shape, c), lex, random);
            // The tab ends a field rather than separating two, so the last field has one as well,
            // just as in the title line.
            out.append('\t');
        }
        out.append("\r\n");
        // Checked between rows, so a piece ends with a whole row and may run slightly over 4 MB.
        if (out.size() >= piece) {
            // A short write counts as a failure too, not only -1.
            if (device.write(out) != out.size())
                return false;
            // resize(0) keeps the reserved memory for the next piece, where clear() would release
            // it.
            out.resize(0);
        }
    }
    // Writes what is left since the last full piece; for a table without entries that is just the
    // title line.
    return device.write(out) == out.size();
}

// Goes through the same writeTable as a file does, so tests see the same bytes.
QByteArray tableBytes(const TableShape &shape) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    writeTable(shape, buffer);
    return bytes;
}

} // namespace velmora::benchdata
