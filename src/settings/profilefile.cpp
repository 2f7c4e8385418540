#include "profilefile.h"

#include "fixedtexts.h"
#include "table/textencoding.h"

#include <QFile>
#include <QList>
#include <QSaveFile>

#include <optional>

using namespace Qt::StringLiterals;

namespace velmora {

namespace profilefile {

namespace {

constexpr QLatin1StringView lineBreak("\r\n");

bool isBlank(QChar c) {
    return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
}
bool isLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// At most maxValueLength characters, without leaving half a surrogate pair behind.
QString capped(QStringView text) {
    if (text.size() <= maxValueLength)
        return text.toString();
    qsizetype size = maxValueLength;
    if (text[size - 1].isHighSurrogate())
        --size;
    return text.first(size).toString();
}

QStringView unquoted(QStringView value) {
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

struct Line {
    enum Kind { Other, Section, Entry };
    qsizetype start = 0;     // first character of the line
    qsizetype end = 0;       // one past its last character, before the line break
    qsizetype breakSize = 0; // CR LF, CR or LF after it, 0 at the end of the text
    Kind kind = Other;
    bool blank = true;
    QStringView name;  // section or key name, trimmed
    QStringView value; // the value as stored, trimmed, quotes kept
};

// Splits the text into lines: any run of CR and LF ends a line, so blank lines
// between two breaks do not appear.
QList<Line> parse(QStringView text) {
    QList<Line> lines;
    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        Line line;
        line.start = pos;
        while (pos < size && !isLineBreak(text[pos]))
            ++pos;
        line.end = pos;
        if (pos < size)
            line.breakSize =
                (text[pos] == u'\r' && pos + 1 < size && text[pos + 1] == u'\n') ? 2 : 1;
        while (pos < size && isLineBreak(text[pos]))
            ++pos;

        const QStringView content = trimmed(text.sliced(line.start, line.end - line.start));
        line.blank = content.isEmpty();
        if (content.startsWith(u'[')) {
            line.kind = Line::Section;
            const qsizetype close = content.lastIndexOf(u']');
            line.name = trimmed(close > 0 ? content.sliced(1, close - 1) : content.sliced(1));
        } else if (const qsizetype eq = content.indexOf(u'='); eq >= 0) {
            line.kind = Line::Entry;
            line.name = trimmed(content.first(eq));
            line.value = trimmed(content.sliced(eq + 1));
        }
        lines.append(line);
    }
    return lines;
}

struct Location {
    qsizetype section = -1; // index of the section's header line
    qsizetype entry = -1;   // index of the key's line
    qsizetype last = -1;    // index of the section's last line that is not blank
};

// Only the first section of the name is searched; the first matching key wins.
Location find(const QList<Line> &lines, QStringView section, QStringView key) {
    Location found;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].kind == Line::Section && sameName(lines[i].name, section)) {
            found.section = i;
            break;
        }
    }
    if (found.section < 0)
        return found;
    found.last = found.section;
    for (qsizetype i = found.section + 1; i < lines.size(); ++i) {
        const Line &line = lines[i];
        if (line.kind == Line::Section)
            break;
        if (!line.blank)
            found.last = i;
        if (found.entry < 0 && line.kind == Line::Entry && sameName(line.name, key))
            found.entry = i;
    }
    return found;
}

struct LoadedFile {
    TextEncoding encoding;
    QString text;
};

// Nothing when the file cannot be opened; the caller tells missing from unreadable.
std::optional<LoadedFile> load(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    const TextEncoding encoding = textencoding::detect(bytes);
    return LoadedFile{encoding, textencoding::decode(bytes, encoding)};
}

// The bytes for the text: the encoding it was read with, or UTF-8 with a mark when
// Windows-1252 cannot hold it or its bytes would read back as UTF-8.
QByteArray encodeForWrite(const QString &text, TextEncoding readWith) {
    TextEncoding encoding =
        textencoding::encodingForWrite(readWith, textencoding::fitsWindows1252(text));
    QByteArray bytes = textencoding::encode(text, encoding);
    if (encoding == TextEncoding::Windows1252 &&
        textencoding::detect(bytes) != TextEncoding::Windows1252)
        bytes = textencoding::encode(text, TextEncoding::Utf8WithBom);
    return bytes;
}

bool save(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool hasLineBreak(QStringView text) {
    return text.contains(u'\r') || text.contains(u'\n');
}

} // namespace

QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &defaultValue) {
    if (const std::optional<LoadedFile> file = load(path)) {
        const QList<Line> lines = parse(file->text);
        const Location at = find(lines, trimmed(section), trimmed(key));
        if (at.entry >= 0)
            return capped(unquoted(lines[at.entry].value));
    }
    QStringView fallback = defaultValue;
    while (fallback.endsWith(u' '))
        fallback.chop(1);
    return capped(fallback);
}

bool writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value) {
    const QStringView sectionName = trimmed(section);
    const QStringView keyName = trimmed(key);
    // Names that would not read back as themselves would damage the file.
    if (hasLineBreak(sectionName) || hasLineBreak(keyName) || keyName.contains(u'=') ||
        keyName.startsWith(u'['))
        return false;

    // A value is one line: what follows a line break would not read back as part of it.
    QStringView newValue = value;
    while (!newValue.isEmpty() && isBlank(newValue.front()))
        newValue = newValue.sliced(1);
    for (qsizetype i = 0; i < newValue.size(); ++i) {
        if (isLineBreak(newValue[i])) {
            newValue.truncate(i);
            break;
        }
    }

    TextEncoding readWith = TextEncoding::Windows1252;
    QString text;
    if (QFile::exists(path)) {
        std::optional<LoadedFile> file = load(path);
        if (!file)
            return false; // never replace a file we could not read
        readWith = file->encoding;
        text = std::move(file->text);
    }

    const QList<Line> lines = parse(text);
    const Location at = find(lines, sectionName, keyName);
    if (at.entry >= 0) {
        const Line &line = lines[at.entry];
        if (line.value == newValue)
            return true;
        text.replace(line.start, line.end - line.start,
                     line.name.toString() + u'=' + newValue.toString());
    } else if (at.section >= 0) {
        const Line &last = lines[at.last];
        const QString entry = keyName.toString() + u'=' + newValue.toString() + lineBreak;
        if (last.breakSize == 0)
            text.append(lineBreak).append(entry);
        else
            text.insert(last.end + last.breakSize, entry);
    } else {
        if (!text.isEmpty() && !isLineBreak(text.back()))
            text.append(lineBreak);
        text += u'[' + sectionName.toString() + u']' + lineBreak + keyName.toString() + u'=' +
                newValue.toString() + lineBreak;
    }
    return save(path, encodeForWrite(text, readWith));
}

QString readData(const QString &path, const QString &key, const QString &defaultValue) {
    return readString(path, fixedtexts::iniSection.toString(), key, defaultValue);
}

QString readData(const QString &path, const QString &key, qint64 defaultValue) {
    return readData(path, key, QString::number(defaultValue));
}

bool writeData(const QString &path, const QString &key, const QString &value) {
    return writeString(path, fixedtexts::iniSection.toString(), key, value);
}

bool writeData(const QString &path, const QString &key, qint64 value) {
    return writeData(path, key, QString::number(value));
}

} // namespace profilefile

} // namespace velmora
