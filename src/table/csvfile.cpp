/*
 * Reads delimited text into a table and writes it out again. parse() brings the bytes to UTF-8,
 * finds the separator and has the scanner rewrite each record in place as a TAB-joined line, so
 * that the file's buffer becomes the table's arena. CsvWriter goes the other way, turning the TABs
 * of stored lines into separators, quoting where needed and passing pieces to the device. The
 * separator, encoding and line ends kept in the table link the two directions.
 */
#include "csvfile.h"

#include "delimitedscan.h"
#include "tablefileparts.h"
#include "textencoding.h"

#include "support/bytescan.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora {

namespace csvfile {

using namespace tablefile::parts;
using namespace Qt::StringLiterals;

namespace {

// The separator is found from the first lines; this much of the file holds them.
constexpr qsizetype headBytes = qsizetype(64) << 10;
constexpr char defaultSeparator = ',';

// The line ends of the first line; CR LF when there is none.
LineEnding lineEndingOf(const char *p, const char *end) {
    for (; p < end; ++p) {
        if (*p == '\n')
            return LineEnding::Lf;
        // A CR as the very last byte has nothing after it to look at and counts as a lone CR.
        if (*p == '\r')
            return p + 1 < end && p[1] == '\n' ? LineEnding::CrLf : LineEnding::Cr;
    }
    return LineEnding::CrLf;
}

// The views point at string literals, which last as long as the program, so the writer can keep
// one as a member.
QByteArrayView eolOf(LineEnding ending) {
    switch (ending) {
    case LineEnding::Lf:
        return "\n";
    case LineEnding::Cr:
        return "\r";
    case LineEnding::CrLf:
        break;
    }
    return "\r\n";
}

} // namespace

bool isCsvPath(const QString &path) {
    const QString suffix = QFileInfo(path).suffix();
    return std::any_of(suffixes.begin(), suffixes.end(), [&](QStringView known) {
        return suffix.compare(known, Qt::CaseInsensitive) == 0;
    });
}

// Reads the whole file into a scratch table just for these three values. On failure only the
// separator is set; the encoding and line ends stay as they were.
void takeFormatOf(const QString &path, Table &table) {
    Table file;
    if (!read(path, file) || !file.separator()) {
        table.setSeparator(',');
        return;
    }
    table.setSeparator(file.separator());
    table.setEncoding(file.encoding());
    table.setLineEnding(file.lineEnding());
}

FileResult parse(QByteArray bytes, Table &table, const tablefile::ParseLimits &limits) {
    table.clear();
    const bool marked = textencoding::hasUtf8Bom(bytes);
    // A mark stays in the buffer and is stepped over.
    const qsizetype begin = marked ? 3 : 0;
    const textencoding::ByteSummary summary =
        marked ? textencoding::ByteSummary{}
               : textencoding::summarize(QByteArrayView(bytes).sliced(begin));
    const TextEncoding encoding = encodingOf(marked, summary);
    const qsizetype growth = encoding == TextEncoding::Windows1252 ? summary.windows1252Growth : 0;
    const char *raw = bytes.constData();
    // Three lines without a final line end hold two LFs, hence the one added for the memory need;
    // the entries are reserved without it, as the first line holds the titles. CRs count only when
    // there is no LF, so CR LF is not counted twice.
    qint64 lines = bytescan::countByte(raw + begin, raw + bytes.size(), '\n');
    if (lines == 0)
        lines = bytescan::countByte(raw + begin, raw + bytes.size(), '\r');
    const qint64 need = tablefile::tableMemoryBytes(bytes.size() + growth, lines + 1, 1);
    // Checked before the conversion, which is what makes the buffer grow.
    if (need > limits.memoryBytes)
        return memoryRefusal(need, limits.memoryBytes);
    if (growth > 0)
        textencoding::windows1252ToUtf8InPlace(bytes);

    // Taken only after the conversion, which may have moved the buffer.
    char *data = bytes.data();
    const qsizetype size = bytes.size();
    const char sep =
        detectSeparator(QByteArrayView(data + begin, std::min(headBytes, size - begin)));
    table.setEncoding(encoding);
    table.setLineEnding(lineEndingOf(data + begin, data + size));
    table.setSeparator(sep);
    table.adoptArena(std::move(bytes)); // the same buffer: `data` stays valid
    table.reserveEntries(lines);

    bool titles = true;
    qsizetype widest = 0;
    // Counts as success until a callback puts a refusal here. The callbacks can only tell the
    // scanner to stop, so the reason gets out this way.
    FileResult refused;
    const delimited::ScanResult scanned = delimited::scan<true>(
        data + begin, size - begin, sep, [](const char *, const char *) {},
        [&](const char *from, const char *to, qsizetype fields, qsizetype) {
            // Checked for the titles too, and it also bounds the columns added for wide records
            // below.
            if (fields > limits.columns) {
                refused = columnsRefusal(fields, limits.columns);
                return false;
            }
            if (titles) {
                titles = false;
                // The scanner has already joined the titles by TAB. An empty title still makes a
                // column, and the last one is the piece with no TAB after it.
                for (const char *title = from;;) {
                    const void *tab = std::memchr(title, '\t', size_t(to - title));
                    const char *titleEnd = tab ? static_cast<const char *>(tab) : to;
                    table.appendRawColumn(
                        textencoding::fromUtf8Text(QByteArrayView(title, titleEnd - title)));
                    if (!tab)
                        break;
                    title = titleEnd + 1;
                }
                return true;
            }
            if (to - from > limits.lineBytes) {
                refused = lineRefusal(limits.lineBytes);
                return false;
            }
            // The line is stored as an offset from the start of the buffer, a skipped mark
            // included, because the whole buffer is the arena.
            table.appendRawLine(from - data, to - from);
            // Two titles and a widest record of four fields add columns titled 3 and 4.
            widest = std::max(widest, fields);
            return true;
        });
    if (!refused) {
        // Entries taken before the refusal must not remain.
        table.clear();
        return refused;
    }
    // A record wider than the titles: the columns it adds are titled by their position.
    for (qsizetype c = table.columnCount(); c < widest; ++c)
        table.appendRawColumn(QString::number(c + 1));
    FileResult notes;
    notes.problem = scanned.problem;
    notes.problemLine = scanned.problemLine;
    notes.blanked = scanned.blanked;
    return notes;
}

FileResult read(const QString &path, Table &table, const tablefile::Progress &progress) {
    return readFile(path, table, progress, &parse);
}

namespace {

// Writes the delimited form of a table in pieces of about writeChunk bytes.
class CsvWriter {
public:
    CsvWriter(const Table &table, QIODevice &device, const Written &written)
        : m_table(table), m_device(device), m_written(written), m_encoding(encodingToWrite(table)),
          m_sep(table.separator() ? table.separator() : defaultSeparator),
          m_eol(eolOf(table.lineEnding())) {
        // A TAB never stands inside a field of a table; line breaks may, in one read
        // from a table file whose lines end otherwise.
        for (const char c : {'"', '\r', '\n', m_sep}) {
            // The first map holds the bytes that force quotes in any field; the second adds the
            // other separators, for titles and tables of one column.
            m_quoted[0][(unsigned char)(c)] = true;
            m_quoted[1][(unsigned char)(c)] = true;
        }
        for (const char c : delimitedSeparators)
            m_quoted[1][(unsigned char)(c)] = true;
        // Must come after the loops, which may have set it for a TAB separator. Stored lines have
        // TABs between their fields, and needsQuotes() is also asked about whole lines.
        m_quoted[0][(unsigned char)('\t')] = false;
        m_quoted[1][(unsigned char)('\t')] = false;
    }

    // The buffer is flushed only between entries, so a piece holds whole lines and its conversion
    // never cuts a UTF-8 character in two.
    FileResult run() {
        const int columns = m_table.columnCount();
        // One column has no separator for the reader to find: no separator may show.
        const bool lone = columns <= 1;
        for (int c = 0; c < columns; ++c) {
            if (c > 0)
                m_utf8.append(m_sep);
            const QByteArray title = m_table.columnTitle(c).toUtf8();
            appendField(title, true, c == 0 && startsWithMark(title));
        }
        m_utf8.append(m_eol);
        // Without columns, an entry still writes its first field.
        const int fields = std::max(columns, 1);
        for (qsizetype row = 0; row < m_table.entryCount(); ++row) {
            appendEntry(m_table.rawLine(row), fields, lone);
            if (m_utf8.size() >= writeChunk && !flush())
                return FileResult::failure(m_device.errorString());
        }
        if (!flush())
            return FileResult::failure(m_device.errorString());
        return FileResult::success();
    }

private:
    // A first title whose bytes start like a byte order mark would lose them on reading.
    bool startsWithMark(const QByteArray &utf8) const {
        // In Windows-1252 the characters ï»¿ become the bytes EF BB BF, the same as the mark, so
        // the test needs the converted form. A quote in front keeps them from being the first
        // bytes of the file.
        if (m_encoding == TextEncoding::Windows1252) {
            QByteArray form;
            textencoding::appendUtf8AsWindows1252(utf8, form);
            return textencoding::hasUtf8Bom(form);
        }
        // With a mark of its own the file loses only that one on reading, so the title needs no
        // quotes for it.
        return m_encoding == TextEncoding::Utf8 && textencoding::hasUtf8Bom(utf8);
    }

    // Whether the text holds a byte that makes it quoted: the separator, a quote or a line
    // break, and with `anySeparator` any of the separators a reader looks for.
    bool needsQuotes(QByteArrayView text, bool anySeparator) const {
        const std::array<bool, 256> &quoted = m_quoted[anySeparator];
        return std::any_of(text.begin(), text.end(),
                           [&](char c) { return quoted[(unsigned char)(c)]; });
    }

    // A quote inside is doubled: say "hi" is written as "say ""hi""".
    void appendField(QByteArrayView text, bool anySeparator, bool quote = false) {
        if (!quote && !needsQuotes(text, anySeparator)) {
            m_utf8.append(text);
            return;
        }
        m_utf8.append('"');
        for (const char c : text) {
            if (c == '"')
                m_utf8.append('"');
            m_utf8.append(c);
        }
        m_utf8.append('"');
    }

    // An entry's first `fields` fields, those it lacks written empty.
    void appendEntry(QByteArrayView line, int fields, bool anySeparator) {
        // The short way needs exactly the right number of fields, two TABs for three columns, and
        // no byte to quote anywhere in the line.
        const qsizetype tabs = bytescan::countByte(line.data(), line.data() + line.size(), '\t');
        if (tabs == fields - 1 && !needsQuotes(line, anySeparator)) {
            // The usual entry: its TABs become separators and nothing is quoted.
            const qsizetype at = m_utf8.size();
            m_utf8.append(line);
            if (m_sep != '\t')
                std::replace(m_utf8.data() + at, m_utf8.data() + m_utf8.size(), '\t', m_sep);
        } else {
            qsizetype start = 0;
            for (int f = 0; f < fields; ++f) {
                if (f > 0)
                    m_utf8.append(m_sep);
                // The line has run out of fields, and only the separator is written. The line a
                // with three fields gives a,, because start moves to 2, past its size of 1. A
                // start equal to the size is still a field, the empty one after a last TAB.
                if (start > line.size())
                    continue;
                const void *tab =
                    std::memchr(line.data() + start, '\t', size_t(line.size() - start));
                const qsizetype end =
                    tab ? static_cast<const char *>(tab) - line.data() : line.size();
                appendField(line.sliced(start, end - start), anySeparator);
                start = end + 1;
            }
        }
        m_utf8.append(m_eol);
    }

    bool flush() {
        QByteArray *out = &m_utf8;
        if (m_encoding == TextEncoding::Windows1252) {
            // The conversion appends, so the piece before must go first.
            m_narrow.resize(0);
            textencoding::appendUtf8AsWindows1252(m_utf8, m_narrow);
            out = &m_narrow;
        } else if (m_encoding == TextEncoding::Utf8WithBom && !m_markWritten) {
            m_utf8.prepend(textencoding::utf8Bom, 3);
        }
        // Set whatever the encoding, so that only the first piece can get the mark.
        m_markWritten = true;
        // A short write counts as a failure too, and only bytes the device took are reported as
        // progress.
        if (m_device.write(*out) != out->size())
            return false;
        m_written(out->size());
        // Unlike clear(), this keeps the memory for the next piece.
        m_utf8.resize(0);
        return true;
    }

    const Table &m_table;
    QIODevice &m_device;
    const Written &m_written;
    // Settled once, so that all pieces are written in the same encoding.
    const TextEncoding m_encoding;
    const char m_sep;
    const QByteArrayView m_eol;
    QByteArray m_utf8;
    QByteArray m_narrow;
    bool m_markWritten = false;
    std::array<std::array<bool, 256>, 2> m_quoted{};
};

FileResult writeCsv(const Table &table, QIODevice &device, const Written &written) {
    return CsvWriter(table, device, written).run();
}

// Most bytes the delimited form takes: every byte quoted and doubled, a mark, line ends.
qint64 fileSizeBound(const Table &table) {
    // Each field adds at most two quotes and a separator. The line a TAB b in two columns counts
    // 2*3 + 3*2 + 2 = 14 bytes; quoted and ended by CR LF it takes 9.
    const qint64 fields = std::max(table.columnCount(), 1);
    qint64 bytes = 3;
    for (int c = 0; c < table.columnCount(); ++c)
        bytes += 2 * table.columnTitle(c).toUtf8().size() + 3;
    for (qsizetype row = 0; row < table.entryCount(); ++row)
        bytes += 2 * table.rawLine(row).size() + 3 * fields + 2;
    // The line end of the titles.
    return bytes + 2;
}

} // namespace

FileResult write(const Table &table, QIODevice &device) {
    return writeCsv(table, device, [](qsizetype) {});
}

QByteArray toBytes(const Table &table) {
    return bytesOf(table, &writeCsv);
}

FileResult save(const Table &table, const QString &path, const tablefile::Progress &progress,
                const tablefile::SaveDeviceWrapper &wrap) {
    // The bound walks the whole table, so it is worked out only when there is progress to report.
    return saveFile(table, path, progress, progress ? fileSizeBound(table) : 0, &writeCsv, wrap);
}

} // namespace csvfile

FileResult readTableFile(const QString &path, Table &table, const tablefile::Progress &progress) {
    return csvfile::isCsvPath(path) ? csvfile::read(path, table, progress)
                                    : tablefile::read(path, table, progress);
}

FileResult saveTableFile(const Table &table, const QString &path,
                         const tablefile::Progress &progress,
                         const tablefile::SaveDeviceWrapper &wrap) {
    // The separator decides here, not the suffix: a table without one is written as a table file
    // even to a .csv path, unless takeFormatOf() or a read has given it one.
    return table.separator() ? csvfile::save(table, path, progress, wrap)
                             : tablefile::save(table, path, progress, wrap);
}

} // namespace velmora
