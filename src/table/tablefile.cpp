#include "tablefile.h"
#include "tablefileparts.h"

#include "support/bigblocks.h"
#include "support/bytescan.h"
#include "support/twothreads.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif
#ifdef Q_OS_WIN
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace velmora::tablefile {

using namespace parts;

namespace {

using namespace Qt::StringLiterals;

constexpr qint64 readChunk = qint64(64) << 20;
// A read someone watches comes in smaller pieces, so that its progress moves.
constexpr qint64 watchedReadChunk = qint64(16) << 20;
// Below this much work one thread does it all: a second costs more than it saves.
constexpr qsizetype parallelBytes = qsizetype(1) << 20;

// Position of the first CR or LF at or after `from`, or `end`.
const char *findLineBreak(const char *from, const char *end) {
    return bytescan::ByteSet<2>({'\r', '\n'}).find(from, end);
}

// Just past the end of the line that holds `at`: past its CR, or its CR LF, or its LF
// in a file of LF line ends; `end` when no line end follows.
const char *pastLineEnd(const char *at, const char *end, bool lfMode) {
    const void *hit = std::memchr(at, lfMode ? '\n' : '\r', size_t(end - at));
    if (!hit)
        return end;
    const char *p = static_cast<const char *>(hit) + 1;
    if (!lfMode && p < end && *p == '\n')
        ++p;
    return p;
}

// Points entries firstRow, firstRow + 1, ... at the lines of base[from, to), which
// starts at a line start; blank lines hold no entry. Returns how many entries it set.
// A line longer than `maxLine` bytes gets no entry and sets `tooLong`.
qsizetype indexLines(Table &table, qsizetype firstRow, const char *base, qsizetype from,
                     qsizetype to, bool lfMode, qint64 maxLine, bool &tooLong) {
    const char stop = lfMode ? '\n' : '\r';
    const char *end = base + to;
    const char *lineStart = base + from;
    qsizetype row = firstRow;
    auto lineEndsAt = [&](const char *eol) {
        if (eol - lineStart > maxLine)
            tooLong = true;
        else if (eol > lineStart)
            table.setRawLine(row++, lineStart - base, eol - lineStart);
        lineStart = eol + 1;
        if (!lfMode && lineStart < end && *lineStart == '\n')
            ++lineStart; // CR LF
    };
    bytescan::ByteSet<1>({stop}).forEach(base + from, end, lineEndsAt);
    if (lineStart < end)
        lineEndsAt(end); // the last line may lack its line end
    return row - firstRow;
}

// Turns the Windows-1252 bytes into UTF-8 in place. The halves before and after
// `split` (a line start) convert on two threads; the first half's output covers the
// start of the second half's input, so that start is set aside first.
void widenToUtf8(QByteArray &bytes, qsizetype split, qsizetype growthBefore,
                 qsizetype growthAfter) {
    const qsizetype oldSize = bytes.size();
    const qsizetype newSize = oldSize + growthBefore + growthAfter;
    bytes.resize(newSize);
    char *data = bytes.data();
    if (split >= oldSize || growthBefore > oldSize / 16) {
        textencoding::windows1252ToUtf8Backward(data, oldSize, data + newSize);
        return;
    }
    const qsizetype carried = std::min(growthBefore, oldSize - split);
    const QByteArray carry(data + split, carried);
    runOnTwoThreads(
        [&] { textencoding::windows1252ToUtf8Backward(data, split, data + split + growthBefore); },
        [&] {
            char *rest = textencoding::windows1252ToUtf8Backward(
                data + split + carried, oldSize - split - carried, data + newSize);
            textencoding::windows1252ToUtf8Backward(carry.constData(), carried, rest);
        });
}

} // namespace

namespace parts {

TextEncoding encodingOf(bool marked, const textencoding::ByteSummary &summary) {
    if (marked)
        return TextEncoding::Utf8WithBom;
    if (!summary.ascii && summary.validUtf8)
        return TextEncoding::Utf8;
    return TextEncoding::Windows1252;
}

FileResult memoryRefusal(qint64 need, qint64 limit) {
    const QLocale locale;
    return FileResult::failure(
        u"%1 (the table would take %2; this computer holds tables of up to %3)"_s.arg(
            reason::outOfMemory,
            locale.formattedDataSize(need, 1, QLocale::DataSizeTraditionalFormat),
            locale.formattedDataSize(limit, 1, QLocale::DataSizeTraditionalFormat)));
}

FileResult columnsRefusal(qint64 columns, qint64 limit) {
    return FileResult::failure(u"%1 (the file has %2 columns; a table holds up to %3)"_s.arg(
        reason::overflow, QString::number(columns), QString::number(limit)));
}

FileResult lineRefusal(qint64 maxLine) {
    return FileResult::failure(u"%1 (an entry is longer than %2 bytes)"_s.arg(
        reason::outOfStringSpace, QString::number(maxLine)));
}

FileResult openFailure(const QString &path, const QFileDevice &file) {
    const QFileInfo info(path);
    if (file.error() == QFileDevice::PermissionsError)
        return FileResult::failure(describe(reason::permissionDenied, path));
    if (!info.absoluteDir().exists())
        return FileResult::failure(describe(reason::pathNotFound, path));
    return FileResult::failure(describe(file.errorString(), path));
}

} // namespace parts

QString describe(QStringView why, const QString &path) {
    return u"%1: %2"_s.arg(why, QDir::toNativeSeparators(path));
}

qint64 physicalMemoryBytes() {
#ifdef Q_OS_UNIX
    const qint64 pages = sysconf(_SC_PHYS_PAGES);
    const qint64 pageSize = sysconf(_SC_PAGESIZE);
    if (pages > 0 && pageSize > 0)
        return pages * pageSize;
#elif defined(Q_OS_WIN)
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof(status);
    if (GlobalMemoryStatusEx(&status))
        return qint64(status.ullTotalPhys);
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

qint64 tableMemoryLimitBytes(qint64 physicalMemoryBytes) {
    return readLimitBytes(physicalMemoryBytes) / 2 * 3;
}

FileResult checkReadSize(qint64 fileSize, qint64 physicalMemoryBytes, const QString &path) {
    const qint64 limit = readLimitBytes(physicalMemoryBytes);
    if (fileSize <= limit)
        return FileResult::success();
    const QLocale locale;
    return FileResult::failure(
        describe(u"%1 (the file holds %2; this computer opens table files of up to %3)"_s.arg(
                     reason::outOfMemory,
                     locale.formattedDataSize(fileSize, 1, QLocale::DataSizeTraditionalFormat),
                     locale.formattedDataSize(limit, 1, QLocale::DataSizeTraditionalFormat)),
                 path));
}

qint64 tableMemoryBytes(qint64 utf8Bytes, qint64 lines, qint64 columns) {
    // A column: its record, its title's string and the view's section.
    constexpr qint64 perColumn = qint64(sizeof(Column)) + 64;
    constexpr qint64 perLine = 12;
    return utf8Bytes + perLine * lines + perColumn * columns;
}

FileResult parse(QByteArray bytes, Table &table, const ParseLimits &limits) {
    table.clear();
    const bool marked = textencoding::hasUtf8Bom(bytes);
    const qsizetype begin = marked ? 3 : 0;
    const char *data = bytes.constData();
    const char *firstBreak = findLineBreak(data + begin, data + bytes.size());
    const bool lfMode = firstBreak < data + bytes.size() && *firstBreak == '\n';
    const char stop = lfMode ? '\n' : '\r';

    // Large files split in two at a line start past the header: each half is surveyed,
    // widened to UTF-8 and indexed by its own thread.
    qsizetype split = bytes.size();
    if (bytes.size() >= parallelBytes && firstBreak < data + bytes.size()) {
        const char *middle = std::max(data + bytes.size() / 2, firstBreak + 1);
        split = pastLineEnd(middle, data + bytes.size(), lfMode) - data;
    }
    struct Survey {
        textencoding::ByteSummary summary;
        qsizetype breaks = 0;
    };
    Survey first;
    Survey second;
    auto survey = [&](Survey &into, qsizetype from, qsizetype to) {
        if (marked)
            into.breaks = bytescan::countByte(data + from, data + to, stop);
        else
            into.summary =
                textencoding::summarize(QByteArrayView(data + from, to - from), stop, into.breaks);
    };
    if (split < bytes.size()) {
        runOnTwoThreads([&] { survey(first, begin, split); },
                        [&] { survey(second, split, bytes.size()); });
    } else {
        survey(first, begin, bytes.size());
    }
    const TextEncoding encoding =
        encodingOf(marked, textencoding::join(first.summary, second.summary));
    // A half of valid UTF-8 in a file read as Windows-1252 (the other half is not
    // UTF-8) was not measured for widening.
    const auto measureGrowth = [&](Survey &half, qsizetype from, qsizetype to) {
        if (encoding == TextEncoding::Windows1252 && !half.summary.ascii &&
            half.summary.validUtf8) {
            const QByteArrayView view(data + from, to - from);
            half.summary.windows1252Growth =
                textencoding::utf8SizeOfWindows1252(view) - view.size();
        }
    };
    measureGrowth(first, begin, split);
    if (split < bytes.size())
        measureGrowth(second, split, bytes.size());
    const textencoding::ByteSummary summary = textencoding::join(first.summary, second.summary);

    // Refused before the table takes anything from the file: too much memory, or
    // more columns than a position can count. TABs are ASCII: the header counts the
    // same before widening.
    const qsizetype growth = encoding == TextEncoding::Windows1252 ? summary.windows1252Growth : 0;
    const void *rawHeaderStop = std::memchr(data + begin, stop, size_t(bytes.size() - begin));
    const char *rawHeaderEnd =
        rawHeaderStop ? static_cast<const char *>(rawHeaderStop) : data + bytes.size();
    const qint64 columns = bytescan::countByte(data + begin, rawHeaderEnd, '\t');
    const qint64 need =
        tableMemoryBytes(bytes.size() + growth, first.breaks + second.breaks + 1, columns);
    if (need > limits.memoryBytes)
        return memoryRefusal(need, limits.memoryBytes);
    if (columns > limits.columns)
        return columnsRefusal(columns, limits.columns);
    table.setEncoding(encoding);
    table.setLineEnding(lfMode ? LineEnding::Lf : LineEnding::CrLf);

    if (encoding == TextEncoding::Windows1252 && summary.windows1252Growth > 0) {
        const qsizetype growthBefore = first.summary.windows1252Growth;
        const bool halves = split < bytes.size();
        widenToUtf8(bytes, split, growthBefore, second.summary.windows1252Growth);
        split = halves ? split + growthBefore : bytes.size();
        data = bytes.constData();
    }

    // The header: each title is followed by a TAB; text after the last TAB makes no column.
    const char *end = data + bytes.size();
    const void *headerStop = std::memchr(data + begin, stop, size_t(end - data - begin));
    const char *headerEnd = headerStop ? static_cast<const char *>(headerStop) : end;
    for (const char *title = data + begin;;) {
        const void *tab = std::memchr(title, '\t', size_t(headerEnd - title));
        if (!tab)
            break;
        const char *tabAt = static_cast<const char *>(tab);
        table.appendRawColumn(textencoding::fromUtf8Text(QByteArrayView(title, tabAt - title)));
        title = tabAt + 1;
    }
    const qsizetype body = pastLineEnd(data + begin, end, lfMode) - data;
    if (body >= bytes.size())
        return {};

    const qsizetype size = bytes.size();
    table.adoptArena(std::move(bytes)); // the same buffer: `data` stays valid
    const qsizetype firstRoom = first.breaks + 1;
    const qsizetype secondRoom = split < size ? second.breaks + 1 : 0;
    table.appendRawLines(firstRoom + secondRoom);
    qsizetype firstCount = 0;
    qsizetype secondCount = 0;
    bool firstTooLong = false;
    bool secondTooLong = false;
    const qint64 maxLine = limits.lineBytes;
    if (split < size) {
        runOnTwoThreads(
            [&] {
                firstCount = indexLines(table, 0, data, body, split, lfMode, maxLine, firstTooLong);
            },
            [&] {
                secondCount =
                    indexLines(table, firstRoom, data, split, size, lfMode, maxLine, secondTooLong);
            });
    } else {
        firstCount = indexLines(table, 0, data, body, size, lfMode, maxLine, firstTooLong);
    }
    if (firstTooLong || secondTooLong) {
        table.clear();
        return lineRefusal(maxLine);
    }
    table.removeEntries(firstRoom + secondCount, secondRoom - secondCount);
    table.removeEntries(firstCount, firstRoom - firstCount);
    return {};
}

namespace {

// A failed read, in the system's words where it has any.
FileResult readFailure(const QString &error) {
    return FileResult::failure(error.isEmpty() ? reason::deviceIo.toString() : error);
}

// Room for what widening Windows-1252 to UTF-8 usually adds to `size` bytes; untouched
// room costs address space only.
void reserveForWidening(QByteArray &bytes, qint64 size) {
    const qsizetype expected = qsizetype(std::max<qint64>(size, 0));
    bytes.reserve(expected + expected / 8);
}

// Reads the device from where it is to its end, after what `bytes` holds; gives the
// failure's description, or an empty text once the end is reached. `size` is what the
// device was expected to hold in all.
FileResult readRest(QIODevice &device, qint64 size, QByteArray &bytes, const Progress &progress) {
    const qsizetype expected = qsizetype(std::max<qint64>(size, 0));
    BackFiller backFiller({{bytes.data(), expected, bytes.size()}}, secondReaderMinimum);
    while (true) {
        const qsizetype before = bytes.size();
        // Read the size the file had, then small pieces in case it grew meanwhile.
        const qint64 chunk = progress ? watchedReadChunk : readChunk;
        const qint64 want = before < size ? std::min(chunk, size - before) : (1 << 16);
        if (before + want > bytes.capacity())
            backFiller.stop(); // the block moves
        bytes.resize(before + qsizetype(want));
        const qint64 got = device.read(bytes.data() + before, want);
        if (got < 0) {
            bytes.resize(before);
            return readFailure(device.errorString());
        }
        bytes.resize(before + qsizetype(got));
        backFiller.filledTo(0, bytes.size());
        if (progress && size > 0)
            progress(std::min<qint64>(bytes.size(), size), 2 * size);
        if (got == 0)
            return FileResult::success();
    }
}

// Reads the device to its end into `bytes` (see readRest).
FileResult readAll(QIODevice &device, qint64 size, QByteArray &bytes) {
    reserveForWidening(bytes, size);
    return readRest(device, size, bytes, {});
}

// Reads up to `count` bytes from the device to `to`, calling `done(bytes so far)` after
// each piece; false on a failure, with its description in `error`.
template <typename Done>
bool readSpan(QIODevice &device, char *to, qint64 count, const Done &done, QString &error) {
    qint64 read = 0;
    while (read < count) {
        const qint64 got = device.read(to + read, std::min(readChunk, count - read));
        if (got < 0) {
            error = device.errorString();
            return false;
        }
        if (got == 0)
            return true; // the file is shorter than it was
        read += got;
        done(read);
    }
    return true;
}

} // namespace

// Each half's thread copies its bytes and gives its pages their memory: one thread
// reading while another only gave the block its pages took 0.78-0.83 s for 1.1 GB
// here, two halves at once 0.60-0.71 s. What the halves leave (where the file grew, or
// the second half could not be read) is read after them, in order.
FileResult parts::readFileBytes(QFile &file, const QString &path, qint64 size, QByteArray &bytes,
                                const Progress &progress, qint64 twoHalvesFrom) {
    reserveForWidening(bytes, size);
    if (size < std::max<qint64>(twoHalvesFrom, 2))
        return readRest(file, size, bytes, progress);
    const qint64 half = size / 2;
    bytes.resize(qsizetype(size));
    char *const data = bytes.data();
    qint64 firstRead = 0;
    std::atomic<qint64> secondRead{0};
    bool firstFine = true;
    QString firstError;
    runOnTwoThreads(
        [&] {
            QFile second(path);
            QString ignored; // the first handle reads that half again
            if (second.open(QIODevice::ReadOnly | QIODevice::Unbuffered) && second.seek(half))
                readSpan(
                    second, data + half, size - half, [&](qint64 read) { secondRead = read; },
                    ignored);
        },
        [&] {
            firstFine = readSpan(
                file, data, half,
                [&](qint64 read) {
                    firstRead = read;
                    if (progress)
                        progress(read + secondRead, 2 * size);
                },
                firstError);
        });
    const qint64 have = firstRead < half ? firstRead : half + secondRead;
    bytes.resize(qsizetype(have));
    if (!firstFine)
        return readFailure(firstError);
    if (!file.seek(have))
        return readFailure(file.errorString());
    return readRest(file, size, bytes, progress);
}

namespace {

FileResult tableFromBytes(QByteArray bytes, const FileResult &readBytes, const QString &path,
                          Table &table, const Parser &parser) {
    ParseLimits limits;
    limits.memoryBytes = tableMemoryLimitBytes(physicalMemoryBytes());
    if (!readBytes) {
        // Keep the complete lines read before the failure.
        const qsizetype lastBreak = std::max(bytes.lastIndexOf('\r'), bytes.lastIndexOf('\n'));
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak + 1);
        if (!bytes.isEmpty())
            parser(std::move(bytes), table, limits);
        return FileResult::failure(describe(readBytes.error, path));
    }
    const bool onlyMark = bytes.size() == 3 && textencoding::hasUtf8Bom(bytes);
    if (bytes.isEmpty() || onlyMark)
        return FileResult::failure(describe(reason::inputPastEnd, path));
    const FileResult parsed = parser(std::move(bytes), table, limits);
    if (!parsed)
        return FileResult::failure(describe(parsed.error, path));
    return parsed;
}

} // namespace

namespace {
std::atomic<int> fileWorks{0};
} // namespace

parts::FileWork::FileWork() {
    ++fileWorks;
}

parts::FileWork::~FileWork() {
    --fileWorks;
}

bool fileWorkRunning() {
    return fileWorks.load() > 0;
}

FileResult read(const QString &path, Table &table, const Progress &progress) {
    return readFile(path, table, progress, &parse);
}

FileResult parts::readFile(const QString &path, Table &table, const Progress &progress,
                           const Parser &parser) {
    const FileWork work;
    table.clear();
    const QFileInfo info(path);
    if (info.isDir())
        return FileResult::failure(describe(reason::pathFileAccess, path));
    if (!info.exists()) {
        if (!info.absoluteDir().exists())
            return FileResult::failure(describe(reason::pathNotFound, path));
        return FileResult::failure(describe(reason::fileNotFound, path));
    }
    QFile file(path);
    // Unbuffered: the bytes go from the system straight into the table's buffer.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return openFailure(path, file);
    const qint64 size = file.size();
    if (FileResult fits = checkReadSize(size, physicalMemoryBytes(), path); !fits)
        return fits;
    QByteArray bytes;
    const FileResult readBytes = readFileBytes(file, path, size, bytes, progress);
    file.close();
    const FileResult result = tableFromBytes(std::move(bytes), readBytes, path, table, parser);
    if (result && progress)
        progress(2 * size, 2 * size);
    return result;
}

FileResult read(QIODevice &device, const QString &path, Table &table) {
    table.clear();
    const qint64 size = device.isSequential() ? 0 : device.size() - device.pos();
    if (FileResult fits = checkReadSize(size, physicalMemoryBytes(), path); !fits)
        return fits;
    QByteArray bytes;
    const FileResult readBytes = readAll(device, size, bytes);
    return tableFromBytes(std::move(bytes), readBytes, path, table, &parse);
}

} // namespace velmora::tablefile
