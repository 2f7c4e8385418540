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
#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif
#ifdef Q_OS_WIN
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::tablefile {

namespace {

using namespace Qt::StringLiterals;

// Why a read or save failed, in the words of the run-time errors these files have
// always been reported with; a message adds the details and the path.
namespace reason {
constexpr QStringView pathNotFound = u"Path not found";
constexpr QStringView fileNotFound = u"File not found";
constexpr QStringView permissionDenied = u"Permission denied";
constexpr QStringView pathFileAccess = u"Path/File access error";
constexpr QStringView inputPastEnd = u"Input past end of file";
constexpr QStringView deviceIo = u"Device I/O error";
constexpr QStringView outOfMemory = u"Out of memory";
constexpr QStringView outOfStringSpace = u"Out of string space";
constexpr QStringView overflow = u"Overflow";
} // namespace reason

constexpr qint64 readChunk = qint64(64) << 20;
// A read someone watches comes in smaller pieces, so that its progress moves.
constexpr qint64 watchedReadChunk = qint64(16) << 20;
// Output goes to the device in pieces of this size, made while the previous one is written.
constexpr qsizetype writeChunk = qsizetype(4) << 20;
// Below this much work one thread does it all: a second costs more than it saves.
constexpr qsizetype parallelBytes = qsizetype(1) << 20;
constexpr qsizetype parallelRows = 20000;

// Runs `first` here and `second` on a helper thread; returns when both are done.
template <typename First, typename Second> void runOnTwo(First &&first, Second &&second) {
    std::thread helper;
    try {
        helper = std::thread(second);
    } catch (const std::system_error &) {
        first();
        second();
        return;
    }
    first();
    helper.join();
}

#if defined(__SSE2__)
unsigned matches(const char *p, __m128i byte) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(block, byte)));
}
#endif

// Position of the first CR or LF at or after `from`, or `end`.
const char *findLineBreak(const char *from, const char *end) {
    const char *p = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; p + 16 <= end; p += 16) {
        const unsigned mask = matches(p, cr) | matches(p, lf);
        if (mask)
            return p + std::countr_zero(mask);
    }
#endif
    for (; p < end; ++p) {
        if (*p == '\r' || *p == '\n')
            return p;
    }
    return end;
}

qsizetype countByte(const char *from, const char *end, char byte) {
    qsizetype count = 0;
    const char *p = from;
#if defined(__SSE2__)
    // Matches are counted per byte lane and summed now and then.
    const __m128i wanted = _mm_set1_epi8(byte);
    const __m128i zero = _mm_setzero_si128();
    __m128i lanes = zero;
    __m128i sums = zero;
    int blocks = 0;
    for (; p + 16 <= end; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(block, wanted));
        if (++blocks == 255) {
            sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
            lanes = zero;
            blocks = 0;
        }
    }
    sums = _mm_add_epi64(sums, _mm_sad_epu8(lanes, zero));
    count = _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
#endif
    return count + std::count(p, end, byte);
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
    const char *p = base + from;
#if defined(__SSE2__)
    const __m128i stopByte = _mm_set1_epi8(stop);
    for (; p + 16 <= end; p += 16) {
        for (unsigned mask = matches(p, stopByte); mask; mask &= mask - 1)
            lineEndsAt(p + std::countr_zero(mask));
    }
#endif
    for (; p < end; ++p) {
        if (*p == stop)
            lineEndsAt(p);
    }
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
    runOnTwo(
        [&] { textencoding::windows1252ToUtf8Backward(data, split, data + split + growthBefore); },
        [&] {
            char *rest = textencoding::windows1252ToUtf8Backward(
                data + split + carried, oldSize - split - carried, data + newSize);
            textencoding::windows1252ToUtf8Backward(carry.constData(), carried, rest);
        });
}

FileResult openFailure(const QString &path, const QFileDevice &file) {
    const QFileInfo info(path);
    if (file.error() == QFileDevice::PermissionsError)
        return FileResult::failure(describe(reason::permissionDenied, path));
    if (!info.absoluteDir().exists())
        return FileResult::failure(describe(reason::pathNotFound, path));
    return FileResult::failure(describe(file.errorString(), path));
}

qsizetype countTabs(QByteArrayView line) {
    return countByte(line.data(), line.data() + line.size(), '\t');
}

// Copies UTF-8 to `dst`, in Windows-1252 where asked; returns the end of the copy.
char *copyText(QByteArrayView utf8, char *dst, bool toWindows1252) {
    if (toWindows1252)
        return textencoding::utf8ToWindows1252(utf8, dst);
    std::memcpy(dst, utf8.data(), size_t(utf8.size()));
    return dst + utf8.size();
}

// Most bytes an entry line takes in file form.
qsizetype entryLineBound(QByteArrayView line, int columns, qsizetype eolSize) {
    return line.size() + std::max(columns, 1) + eolSize;
}

// The entry's line in file form, without its line end: exactly `columns` fields each
// followed by TAB (own text and TAB when there are no columns).
char *formatEntryLine(QByteArrayView line, int columns, char *dst, bool toWindows1252) {
    // A line as read from a file of this table holds the fields and a final TAB already.
    if (columns > 0 && line.endsWith('\t') && countTabs(line) == columns)
        return copyText(line, dst, toWindows1252);
    const int fields = std::max(columns, 1);
    qsizetype start = 0;
    for (int f = 0; f < fields; ++f) {
        if (start <= line.size()) {
            const void *tab = std::memchr(line.data() + start, '\t', size_t(line.size() - start));
            const qsizetype end = tab ? static_cast<const char *>(tab) - line.data() : line.size();
            dst = copyText(line.sliced(start, end - start), dst, toWindows1252);
            start = tab ? end + 1 : line.size() + 1;
        }
        *dst++ = '\t';
    }
    return dst;
}

// One piece of output: the file form of a run of entries.
struct Piece {
    std::unique_ptr<char[]> bytes;
    qsizetype capacity = 0;
    qsizetype size = 0;
};

struct LineFormat {
    int columns;
    bool toWindows1252;
    QByteArrayView eol;
};

// Cuts the entries into runs of about writeChunk bytes of output: run k is the
// entries [starts[k], starts[k + 1]).
std::vector<qsizetype> pieceStarts(const Table &table, const LineFormat &format) {
    std::vector<qsizetype> starts{0};
    qsizetype bytes = 0;
    const qsizetype entries = table.entryCount();
    for (qsizetype row = 0; row < entries; ++row) {
        bytes += entryLineBound(table.rawLine(row), format.columns, format.eol.size());
        if (bytes >= writeChunk) {
            starts.push_back(row + 1);
            bytes = 0;
        }
    }
    if (starts.back() != entries)
        starts.push_back(entries);
    return starts;
}

// Fills `piece` with the file form of the entries [first, last).
void fillPiece(const Table &table, qsizetype first, qsizetype last, const LineFormat &format,
               Piece &piece) {
    qsizetype bound = 0;
    for (qsizetype row = first; row < last; ++row)
        bound += entryLineBound(table.rawLine(row), format.columns, format.eol.size());
    if (bound > piece.capacity) {
        // A table that fits one piece gets just the room it needs; the pieces of a
        // larger one are reused, so they get room for any run.
        const bool whole = first == 0 && last == table.entryCount();
        piece.capacity = whole ? bound : std::max(bound, writeChunk + writeChunk / 4);
        piece.bytes.reset(new char[size_t(piece.capacity)]);
        adviseHugePages(piece.bytes.get(), piece.capacity);
    }
    char *dst = piece.bytes.get();
    for (qsizetype row = first; row < last; ++row) {
        dst = formatEntryLine(table.rawLine(row), format.columns, dst, format.toWindows1252);
        std::memcpy(dst, format.eol.data(), size_t(format.eol.size()));
        dst += format.eol.size();
    }
    piece.size = dst - piece.bytes.get();
}

// Writes every entry line to `device`, in order. Large tables are formatted by two
// helper threads, each a piece at a time, while this thread writes the finished
// pieces; `written` is told of each piece once it is out.
template <typename Written>
bool writeEntries(const Table &table, const LineFormat &format, QIODevice &device,
                  Written &&written) {
    const std::vector<qsizetype> starts = pieceStarts(table, format);
    const qsizetype pieces = qsizetype(starts.size()) - 1;
    auto emitPiece = [&](const Piece &piece) {
        if (device.write(piece.bytes.get(), piece.size) != piece.size)
            return false;
        written(piece.size);
        return true;
    };
    auto writeAlone = [&] {
        Piece piece;
        for (qsizetype k = 0; k < pieces; ++k) {
            fillPiece(table, starts[size_t(k)], starts[size_t(k) + 1], format, piece);
            if (!emitPiece(piece))
                return false;
        }
        return true;
    };
    if (table.entryCount() < parallelRows || pieces < 4)
        return writeAlone();

    // Piece k is made in slot k % slots once piece k - slots is written.
    constexpr int formatters = 2;
    constexpr int slots = 2 * formatters;
    struct Slot {
        Piece piece;
        qsizetype index = -1; // the piece it holds, once made
    };
    std::array<Slot, slots> ring;
    std::mutex mutex;
    std::condition_variable changed;
    qsizetype writtenPieces = 0;
    bool cancelled = false;
    auto produce = [&](int first) {
        for (qsizetype k = first; k < pieces; k += formatters) {
            Slot &slot = ring[size_t(k % slots)];
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [&] { return cancelled || writtenPieces > k - slots; });
                if (cancelled)
                    return;
            }
            fillPiece(table, starts[size_t(k)], starts[size_t(k) + 1], format, slot.piece);
            {
                std::lock_guard lock(mutex);
                slot.index = k;
            }
            changed.notify_all();
        }
    };
    std::vector<std::thread> helpers;
    try {
        for (int f = 0; f < formatters; ++f)
            helpers.emplace_back(produce, f);
    } catch (const std::system_error &) {
        {
            std::lock_guard lock(mutex);
            cancelled = true;
        }
        changed.notify_all();
        for (std::thread &helper : helpers)
            helper.join();
        return writeAlone();
    }
    bool ok = true;
    for (qsizetype k = 0; k < pieces && ok; ++k) {
        Slot &slot = ring[size_t(k % slots)];
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return slot.index == k; });
        }
        ok = emitPiece(slot.piece);
        {
            std::lock_guard lock(mutex);
            writtenPieces = k + 1;
            cancelled = !ok;
        }
        changed.notify_all();
    }
    for (std::thread &helper : helpers)
        helper.join();
    return ok;
}

} // namespace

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

QString parse(QByteArray bytes, Table &table, const ParseLimits &limits) {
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
        if (!marked)
            into.summary = textencoding::summarize(QByteArrayView(data + from, to - from));
        into.breaks = countByte(data + from, data + to, stop);
    };
    if (split < bytes.size()) {
        runOnTwo([&] { survey(first, begin, split); },
                 [&] { survey(second, split, bytes.size()); });
    } else {
        survey(first, begin, bytes.size());
    }
    const textencoding::ByteSummary summary = textencoding::join(first.summary, second.summary);
    TextEncoding encoding = TextEncoding::Windows1252;
    if (marked)
        encoding = TextEncoding::Utf8WithBom;
    else if (!summary.ascii && summary.validUtf8)
        encoding = TextEncoding::Utf8;

    // Refused before the table takes anything from the file: too much memory, or
    // more columns than a position can count. TABs are ASCII: the header counts the
    // same before widening.
    const qsizetype growth = encoding == TextEncoding::Windows1252 ? summary.windows1252Growth : 0;
    const void *rawHeaderStop = std::memchr(data + begin, stop, size_t(bytes.size() - begin));
    const char *rawHeaderEnd =
        rawHeaderStop ? static_cast<const char *>(rawHeaderStop) : data + bytes.size();
    const qint64 columns = countByte(data + begin, rawHeaderEnd, '\t');
    const qint64 need =
        tableMemoryBytes(bytes.size() + growth, first.breaks + second.breaks + 1, columns);
    if (need > limits.memoryBytes) {
        const QLocale locale;
        return u"%1 (the table would take %2; this computer holds tables of up to %3)"_s.arg(
            reason::outOfMemory,
            locale.formattedDataSize(need, 1, QLocale::DataSizeTraditionalFormat),
            locale.formattedDataSize(limits.memoryBytes, 1, QLocale::DataSizeTraditionalFormat));
    }
    if (columns > limits.columns)
        return u"%1 (the file has %2 columns; a table holds up to %3)"_s.arg(
            reason::overflow, QString::number(columns), QString::number(limits.columns));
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
        runOnTwo(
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
        return u"%1 (an entry is longer than %2 bytes)"_s.arg(reason::outOfStringSpace,
                                                              QString::number(maxLine));
    }
    table.removeEntries(firstRoom + secondCount, secondRoom - secondCount);
    table.removeEntries(firstCount, firstRoom - firstCount);
    return {};
}

namespace {

// Reads the device to its end into `bytes`; gives the failure's description, or an
// empty text once the end is reached. `size` is what the device is expected to hold.
QString readAll(QIODevice &device, qint64 size, QByteArray &bytes, const Progress &progress = {}) {
    // Room for what widening Windows-1252 to UTF-8 usually adds; untouched room costs
    // address space only.
    const qsizetype expected = qsizetype(std::max<qint64>(size, 0));
    bytes.reserve(expected + expected / 8);
    adviseHugePages(bytes.data(), bytes.capacity());
    while (true) {
        const qsizetype before = bytes.size();
        // Read the size the file had, then small pieces in case it grew meanwhile.
        const qint64 chunk = progress ? watchedReadChunk : readChunk;
        const qint64 want = before < size ? std::min(chunk, size - before) : (1 << 16);
        bytes.resize(before + qsizetype(want));
        const qint64 got = device.read(bytes.data() + before, want);
        if (got < 0) {
            bytes.resize(before);
            const QString error = device.errorString();
            return error.isEmpty() ? reason::deviceIo.toString() : error;
        }
        bytes.resize(before + qsizetype(got));
        if (progress && size > 0)
            progress(std::min<qint64>(bytes.size(), size), 2 * size);
        if (got == 0)
            return {};
    }
}

FileResult tableFromBytes(QByteArray bytes, const QString &readError, const QString &path,
                          Table &table) {
    ParseLimits limits;
    limits.memoryBytes = tableMemoryLimitBytes(physicalMemoryBytes());
    if (!readError.isEmpty()) {
        // Keep the complete lines read before the failure.
        const qsizetype lastBreak = std::max(bytes.lastIndexOf('\r'), bytes.lastIndexOf('\n'));
        bytes.truncate(lastBreak < 0 ? 0 : lastBreak + 1);
        if (!bytes.isEmpty())
            parse(std::move(bytes), table, limits);
        return FileResult::failure(describe(readError, path));
    }
    const bool onlyMark = bytes.size() == 3 && textencoding::hasUtf8Bom(bytes);
    if (bytes.isEmpty() || onlyMark)
        return FileResult::failure(describe(reason::inputPastEnd, path));
    if (const QString refused = parse(std::move(bytes), table, limits); !refused.isEmpty())
        return FileResult::failure(describe(refused, path));
    return FileResult::success();
}

} // namespace

namespace {

std::atomic<int> fileWorks{0};

// Counts a read or save for as long as it runs.
struct FileWork {
    FileWork() { ++fileWorks; }
    ~FileWork() { --fileWorks; }
    FileWork(const FileWork &) = delete;
    FileWork &operator=(const FileWork &) = delete;
};

} // namespace

bool fileWorkRunning() {
    return fileWorks.load() > 0;
}

FileResult read(const QString &path, Table &table, const Progress &progress) {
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
    const QString readError = readAll(file, size, bytes, progress);
    file.close();
    const FileResult result = tableFromBytes(std::move(bytes), readError, path, table);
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
    const QString readError = readAll(device, size, bytes);
    return tableFromBytes(std::move(bytes), readError, path, table);
}

namespace {

// The part of an entry's line that a save writes: its first `fields` fields.
QByteArrayView writtenPart(QByteArrayView line, int fields) {
    qsizetype pos = 0;
    for (int f = 0; f < fields; ++f) {
        const qsizetype tab = line.indexOf('\t', pos);
        if (tab < 0)
            return line;
        if (f == fields - 1)
            return line.first(tab);
        pos = tab + 1;
    }
    return line;
}

// Windows-1252 bytes that happen to form UTF-8 would read back as UTF-8, and so as
// other characters: such a table is saved as UTF-8 with a mark instead. Stops at
// the first text whose Windows-1252 bytes are not UTF-8, which for a real
// Windows-1252 table is its first accented letter.
bool windows1252FormReadsAsUtf8(const Table &table) {
    bool anyHighByte = false;
    QByteArray bytes;
    auto mayReadAsUtf8 = [&](QByteArrayView utf8) {
        if (textencoding::isPlainAscii(utf8))
            return true;
        anyHighByte = true;
        bytes.resize(0);
        textencoding::appendUtf8AsWindows1252(utf8, bytes);
        return textencoding::isValidUtf8(bytes);
    };
    QByteArray titles;
    for (int c = 0; c < table.columnCount(); ++c)
        titles.append(table.columnTitle(c).toUtf8()).append('\t');
    if (!mayReadAsUtf8(titles))
        return false;
    const int fields = std::max(table.columnCount(), 1);
    for (qsizetype row = 0; row < table.entryCount(); ++row) {
        if (!mayReadAsUtf8(writtenPart(table.rawLine(row), fields)))
            return false;
    }
    return anyHighByte;
}

// Whether every text a save writes fits Windows-1252. The table only records that
// such a text came in; it may have gone since (renamed back, deleted, a new table),
// and then the file keeps the encoding it was read with.
bool writtenTextsFitWindows1252(const Table &table) {
    for (int c = 0; c < table.columnCount(); ++c) {
        if (!textencoding::fitsWindows1252(table.columnTitle(c)))
            return false;
    }
    const int fields = std::max(table.columnCount(), 1);
    for (qsizetype row = 0; row < table.entryCount(); ++row) {
        if (!textencoding::utf8FitsWindows1252(writtenPart(table.rawLine(row), fields)))
            return false;
    }
    return true;
}

// Writes the table in file form; `written` is told of each piece of bytes once it is out.
template <typename Written>
FileResult writeTable(const Table &table, QIODevice &device, Written &&written) {
    // Only a table that once held such a text is looked through again.
    const bool fits = table.fitsWindows1252() || table.encoding() != TextEncoding::Windows1252 ||
                      writtenTextsFitWindows1252(table);
    TextEncoding encoding = textencoding::encodingForWrite(table.encoding(), fits);
    if (encoding == TextEncoding::Windows1252 && windows1252FormReadsAsUtf8(table))
        encoding = TextEncoding::Utf8WithBom;
    const LineFormat format{table.columnCount(), encoding == TextEncoding::Windows1252,
                            table.lineEnding() == LineEnding::Lf ? "\n" : "\r\n"};
    QByteArray header;
    if (encoding == TextEncoding::Utf8WithBom)
        header.append(textencoding::utf8Bom, 3);
    QByteArray titles;
    for (int c = 0; c < format.columns; ++c) {
        titles.append(table.columnTitle(c).toUtf8());
        titles.append('\t');
    }
    if (format.toWindows1252)
        textencoding::appendUtf8AsWindows1252(titles, header);
    else
        header.append(titles);
    header.append(format.eol);
    if (device.write(header) != header.size())
        return FileResult::failure(device.errorString());
    written(header.size());
    if (!writeEntries(table, format, device, written))
        return FileResult::failure(device.errorString());
    return FileResult::success();
}

} // namespace

FileResult write(const Table &table, QIODevice &device) {
    return writeTable(table, device, [](qsizetype) {});
}

QByteArray toBytes(const Table &table) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(table, buffer);
    return bytes;
}

namespace {
SaveDeviceWrapper saveDeviceWrapper;

// Most bytes the table takes in file form.
qint64 fileSizeBound(const Table &table) {
    constexpr qsizetype eolSize = 2;
    qint64 bytes = 3 + eolSize; // a byte order mark, the header's line end
    for (int c = 0; c < table.columnCount(); ++c)
        bytes += table.columnTitle(c).toUtf8().size() + 1;
    for (qsizetype row = 0; row < table.entryCount(); ++row)
        bytes += entryLineBound(table.rawLine(row), table.columnCount(), eolSize);
    return bytes;
}
} // namespace

void setSaveDeviceWrapper(SaveDeviceWrapper wrapper) {
    saveDeviceWrapper = std::move(wrapper);
}

FileResult save(const Table &table, const QString &path, const Progress &progress) {
    const FileWork work;
    const QFileInfo info(path);
    if (info.isDir())
        return FileResult::failure(describe(reason::pathFileAccess, path));
    if (!info.absoluteDir().exists())
        return FileResult::failure(describe(reason::pathNotFound, path));
    // Replacing a file by rename would get round its read-only mark.
    if (info.exists() && !info.isWritable())
        return FileResult::failure(describe(reason::permissionDenied, path));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return openFailure(path, file);
    qint64 flushedTo = 0;
    const qint64 total = progress ? fileSizeBound(table) : 0;
    const std::unique_ptr<QIODevice> wrapped =
        saveDeviceWrapper ? saveDeviceWrapper(file) : nullptr;
    const FileResult written = writeTable(table, wrapped ? *wrapped : file, [&](qsizetype bytes) {
#ifdef Q_OS_LINUX
        // Start putting each piece on disk now, so that the sync at commit has little
        // left to wait for.
        if (bytes >= writeChunk / 2)
            ::sync_file_range(file.handle(), flushedTo, bytes, SYNC_FILE_RANGE_WRITE);
#endif
        flushedTo += bytes;
        if (progress)
            progress(std::min(flushedTo, total), total);
    });
    if (!written) {
        file.cancelWriting();
        return FileResult::failure(describe(written.error, path));
    }
    if (!file.commit())
        return FileResult::failure(describe(file.errorString(), path));
    if (progress)
        progress(total, total);
    return FileResult::success();
}

} // namespace velmora::tablefile
