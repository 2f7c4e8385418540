#include "tablefile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#include <algorithm>
#include <cstring>

namespace velmora::tablefile {

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 readChunk = qint64(64) << 20;
constexpr qsizetype writeChunk = qsizetype(4) << 20;

// Position of the first CR or LF at or after `from`, or `end`.
const char *findLineBreak(const char *from, const char *end) {
    for (const char *p = from; p < end; ++p) {
        if (*p == '\r' || *p == '\n')
            return p;
    }
    return end;
}

struct LineScanner {
    const char *pos;
    const char *end;
    bool lfMode;

    // Returns false at the end of the text; else the line's content and moves past its end.
    bool next(const char *&lineStart, qsizetype &lineLength) {
        if (pos >= end)
            return false;
        const char stop = lfMode ? '\n' : '\r';
        const void *hit = std::memchr(pos, stop, size_t(end - pos));
        const char *eol = hit ? static_cast<const char *>(hit) : end;
        lineStart = pos;
        lineLength = eol - pos;
        pos = eol;
        if (pos < end) {
            ++pos;
            if (!lfMode && pos < end && *pos == '\n')
                ++pos; // CR LF
        }
        return true;
    }
};

FileResult openFailure(const QString &path, const QFileDevice &file) {
    const QFileInfo info(path);
    if (file.error() == QFileDevice::PermissionsError)
        return FileResult::failure(describe(u"Permission denied"_s, path));
    if (!info.absoluteDir().exists())
        return FileResult::failure(describe(u"Path not found"_s, path));
    return FileResult::failure(describe(file.errorString(), path));
}

void appendWithEncoding(QByteArray &out, QByteArrayView utf8, TextEncoding encoding) {
    if (encoding == TextEncoding::Windows1252)
        textencoding::appendUtf8AsWindows1252(utf8, out);
    else
        out.append(utf8);
}

// The entry's line in file form: exactly `columns` fields each followed by TAB (own
// text and TAB when there are no columns), in UTF-8.
void appendEntryLine(QByteArray &out, QByteArrayView line, int columns) {
    const int fields = std::max(columns, 1);
    // A line this program wrote holds the fields and a final TAB already.
    if (columns > 0 && line.endsWith('\t') && line.count('\t') == columns) {
        out.append(line);
        return;
    }
    qsizetype start = 0;
    for (int f = 0; f < fields; ++f) {
        if (start <= line.size()) {
            const void *tab = std::memchr(line.data() + start, '\t', size_t(line.size() - start));
            const qsizetype end = tab ? static_cast<const char *>(tab) - line.data() : line.size();
            out.append(line.sliced(start, end - start));
            start = tab ? end + 1 : line.size() + 1;
        }
        out.append('\t');
    }
}

} // namespace

QString describe(const QString &reason, const QString &path) {
    return u"%1: %2"_s.arg(reason, QDir::toNativeSeparators(path));
}

qint64 physicalMemoryBytes() {
#ifdef Q_OS_UNIX
    const qint64 pages = sysconf(_SC_PHYS_PAGES);
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return pages * pageSize;
#endif
    return 0;
}

qint64 readLimitBytes(qint64 physicalMemoryBytes) {
    if (physicalMemoryBytes <= 0)
        return qint64(8) << 30;
    return physicalMemoryBytes / 2;
}

qint64 readLimitBytes() {
    return readLimitBytes(physicalMemoryBytes());
}

FileResult checkReadSize(qint64 fileSize, qint64 physicalMemoryBytes, const QString &path) {
    const qint64 limit = readLimitBytes(physicalMemoryBytes);
    if (fileSize <= limit)
        return FileResult::success();
    const QLocale locale;
    return FileResult::failure(describe(
        u"Out of memory (the file holds %1; this computer opens table files of up to %2)"_s.arg(
            locale.formattedDataSize(fileSize, 1, QLocale::DataSizeTraditionalFormat),
            locale.formattedDataSize(limit, 1, QLocale::DataSizeTraditionalFormat)),
        path));
}

void parse(QByteArray bytes, Table &table) {
    table.clear();
    const TextEncoding encoding = textencoding::detect(bytes);
    table.setEncoding(encoding);
    qsizetype begin = 0;
    if (encoding == TextEncoding::Utf8WithBom)
        begin = 3;
    else if (encoding == TextEncoding::Windows1252)
        textencoding::windows1252ToUtf8InPlace(bytes);

    const char *data = bytes.constData();
    const char *end = data + bytes.size();
    const char *firstBreak = findLineBreak(data + begin, end);
    const bool lfMode = firstBreak < end && *firstBreak == '\n';
    table.setLineEnding(lfMode ? LineEnding::Lf : LineEnding::CrLf);

    LineScanner lines{data + begin, end, lfMode};
    const char *lineStart = nullptr;
    qsizetype length = 0;
    if (!lines.next(lineStart, length))
        return;
    // The header: each title is followed by a TAB; text after the last TAB makes no column.
    const QByteArrayView header(lineStart, length);
    qsizetype start = 0;
    while (true) {
        const void *tab = std::memchr(header.data() + start, '\t', size_t(header.size() - start));
        if (!tab)
            break;
        const qsizetype tabPos = static_cast<const char *>(tab) - header.data();
        table.appendRawColumn(QString::fromUtf8(header.sliced(start, tabPos - start)));
        start = tabPos + 1;
    }

    const qsizetype breaks = std::count(lines.pos, end, lfMode ? '\n' : '\r');
    table.reserveEntries(breaks + 1);
    const qsizetype bodyOffset = lines.pos - data;
    QByteArray arena = std::move(bytes);
    const char *base = arena.constData();
    lines = LineScanner{base + bodyOffset, base + arena.size(), lfMode};
    table.adoptArena(std::move(arena));
    while (lines.next(lineStart, length)) {
        if (length > 0) // a blank line holds no entry
            table.appendRawLine(lineStart - base, length);
    }
}

FileResult read(const QString &path, Table &table) {
    table.clear();
    const QFileInfo info(path);
    if (info.isDir())
        return FileResult::failure(describe(u"Path/File access error"_s, path));
    if (!info.exists()) {
        if (!info.absoluteDir().exists())
            return FileResult::failure(describe(u"Path not found"_s, path));
        return FileResult::failure(describe(u"File not found"_s, path));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return openFailure(path, file);
    const qint64 size = file.size();
    if (FileResult fits = checkReadSize(size, physicalMemoryBytes(), path); !fits)
        return fits;
    QByteArray bytes;
    bytes.reserve(qsizetype(size));
    QString readError;
    while (true) {
        const qsizetype before = bytes.size();
        // Read the size the file had, then small pieces in case it grew meanwhile.
        const qint64 want = before < size ? std::min(readChunk, size - before) : (1 << 16);
        bytes.resize(before + qsizetype(want));
        const qint64 got = file.read(bytes.data() + before, want);
        if (got < 0) {
            bytes.resize(before);
            readError = file.errorString();
            break;
        }
        bytes.resize(before + qsizetype(got));
        if (got == 0)
            break;
    }
    file.close();

    if (!readError.isEmpty()) {
        // Keep the complete lines read before the failure.
        const qsizetype lastBreak = std::max(bytes.lastIndexOf('\r'), bytes.lastIndexOf('\n'));
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak + 1);
        if (!bytes.isEmpty())
            parse(std::move(bytes), table);
        return FileResult::failure(describe(readError, path));
    }
    const bool onlyMark = bytes.size() == 3 && textencoding::hasUtf8Bom(bytes);
    if (bytes.isEmpty() || onlyMark)
        return FileResult::failure(describe(u"Input past end of file"_s, path));
    parse(std::move(bytes), table);
    return FileResult::success();
}

FileResult write(const Table &table, QIODevice &device) {
    const TextEncoding encoding =
        textencoding::encodingForWrite(table.encoding(), table.fitsWindows1252());
    const QByteArrayView eol = table.lineEnding() == LineEnding::Lf ? "\n" : "\r\n";
    QByteArray out;
    out.reserve(writeChunk + (1 << 16));
    if (encoding == TextEncoding::Utf8WithBom)
        out.append(textencoding::utf8Bom, 3);

    QByteArray line;
    const int columns = table.columnCount();
    for (int c = 0; c < columns; ++c) {
        line.append(table.columnTitle(c).toUtf8());
        line.append('\t');
    }
    appendWithEncoding(out, line, encoding);
    out.append(eol);

    auto flush = [&]() -> bool {
        if (device.write(out) != out.size())
            return false;
        out.resize(0);
        return true;
    };
    const qsizetype entries = table.entryCount();
    for (qsizetype row = 0; row < entries; ++row) {
        if (encoding == TextEncoding::Windows1252) {
            line.resize(0);
            appendEntryLine(line, table.rawLine(row), columns);
            textencoding::appendUtf8AsWindows1252(line, out);
        } else {
            appendEntryLine(out, table.rawLine(row), columns);
        }
        out.append(eol);
        if (out.size() >= writeChunk && !flush())
            return FileResult::failure(device.errorString());
    }
    if (!flush())
        return FileResult::failure(device.errorString());
    return FileResult::success();
}

QByteArray toBytes(const Table &table) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(table, buffer);
    return bytes;
}

FileResult save(const Table &table, const QString &path) {
    const QFileInfo info(path);
    if (info.isDir())
        return FileResult::failure(describe(u"Path/File access error"_s, path));
    if (!info.absoluteDir().exists())
        return FileResult::failure(describe(u"Path not found"_s, path));
    // Replacing a file by rename would get round its read-only mark.
    if (info.exists() && !info.isWritable())
        return FileResult::failure(describe(u"Permission denied"_s, path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return openFailure(path, file);
    const FileResult written = write(table, file);
    if (!written) {
        file.cancelWriting();
        return FileResult::failure(describe(written.error, path));
    }
    if (!file.commit())
        return FileResult::failure(describe(file.errorString(), path));
    return FileResult::success();
}

} // namespace velmora::tablefile
