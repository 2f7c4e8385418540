// The table file's writer: entries formatted in pieces on two helper threads while
// this thread writes the finished ones, and the safe save through a temporary file.

#include "tablefile.h"
#include "tablefileparts.h"

#include "support/bigblocks.h"
#include "support/bytescan.h"
#include "support/fieldbytes.h"
#include "support/twothreads.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#endif

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora::tablefile {

using namespace parts;
using namespace Qt::StringLiterals;

namespace {

qsizetype countTabs(QByteArrayView line) {
    return bytescan::countByte(line.data(), line.data() + line.size(), '\t');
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
            const qsizetype end = fieldEnd(line, start);
            dst = copyText(line.sliced(start, end - start), dst, toWindows1252);
            start = end + 1;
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
    // Where the piece is made by place: each line's start in it, then its length.
    std::vector<qsizetype> spots;
};

struct LineFormat {
    int columns;
    bool toWindows1252;
    QByteArrayView eol;
};

// How the pieces are made: in entry order, or by where their lines lie.
struct PieceCuts {
    // Piece k is the entries [starts[k], starts[k + 1]).
    std::vector<qsizetype> starts;
    // Output bytes a piece holds, about.
    qsizetype chunk;
    bool byPlace;
};

// Fewer pieces than this are made on this thread alone.
constexpr qsizetype minimumSharedPieces = 4;

qsizetype lineBound(const Table &table, qsizetype row, const LineFormat &format) {
    return entryLineBound(table.rawLine(row), format.columns, format.eol.size());
}

// Whether the entries' lines lie nearly in entry order, from some stretches across the
// table: looking at all of a big table's references took a tenth of its save.
bool linesNearlyInOrder(const Table &table) {
    constexpr qsizetype stretches = 8;
    constexpr qsizetype stretch = 4096;
    const qsizetype entries = table.entryCount();
    if (entries <= stretches * stretch)
        return table.nearlyInPlaceOrder(0, entries);
    qsizetype inOrder = 0;
    for (qsizetype k = 0; k < stretches; ++k) {
        const qsizetype begin = (entries - stretch) / (stretches - 1) * k;
        inOrder += table.nearlyInPlaceOrder(begin, std::min(entries, begin + stretch));
    }
    return inOrder * 2 > stretches;
}

// Cuts the entries into pieces (see PieceSizes).
PieceCuts cutPieces(const Table &table, const LineFormat &format, const PieceSizes &sizes) {
    const qsizetype entries = table.entryCount();
    PieceCuts cuts{{0}, sizes.chunk, false};
    // The bounds need the lines' lengths only, which the references hold: asking for
    // the bytes would wait on memory for nothing, most of all after a sort.
    if (entries >= twoThreadMinimum && !linesNearlyInOrder(table)) {
        qsizetype total = 0;
        for (qsizetype row = 0; row < entries; ++row)
            total += lineBound(table, row, format);
        if (total / sizes.placedShare >= sizes.chunk) {
            cuts.chunk = std::min(total / sizes.placedShare, sizes.placedChunk);
            cuts.byPlace = true;
        }
    }
    qsizetype bytes = 0;
    for (qsizetype row = 0; row < entries; ++row) {
        bytes += lineBound(table, row, format);
        if (bytes >= cuts.chunk) {
            cuts.starts.push_back(row + 1);
            bytes = 0;
        }
    }
    if (cuts.starts.back() != entries)
        cuts.starts.push_back(entries);
    return cuts;
}

// Makes each line of [first, last) at the place its bound gives it, in the order the
// lines lie in memory, then closes the gaps in entry order. After a sort, going in
// entry order waited on memory at every line (a 10M-entry save took 0.4-0.9 s more).
char *fillByPlace(const Table &table, qsizetype first, qsizetype last, const LineFormat &format,
                  Piece &piece) {
    const qsizetype eolSize = format.eol.size();
    std::vector<qsizetype> &spots = piece.spots;
    spots.resize(size_t(last - first));
    qsizetype at = 0;
    for (qsizetype row = first; row < last; ++row) {
        spots[size_t(row - first)] = at;
        at += lineBound(table, row, format);
    }
    char *const base = piece.bytes.get();
    table.visitLinesByPlace(
        first, last,
        [&](qsizetype row, QByteArrayView line) {
            qsizetype &spot = spots[size_t(row - first)];
            char *const start = base + spot;
            char *end = formatEntryLine(line, format.columns, start, format.toWindows1252);
            std::memcpy(end, format.eol.data(), size_t(eolSize));
            spot = end + eolSize - start;
        },
        [&](qsizetype row) { bytescan::prefetchBytes(&spots[size_t(row - first)], 1); });
    // Each line moves down to where the one before it ends: never past its own start.
    char *dst = base;
    at = 0;
    for (qsizetype row = first; row < last; ++row) {
        const qsizetype length = spots[size_t(row - first)];
        if (dst != base + at)
            std::memmove(dst, base + at, size_t(length));
        dst += length;
        at += lineBound(table, row, format);
    }
    return dst;
}

// Fills `piece` with the file form of the entries [first, last).
void fillPiece(const Table &table, qsizetype first, qsizetype last, const LineFormat &format,
               const PieceCuts &cuts, Piece &piece) {
    qsizetype bound = 0;
    for (qsizetype row = first; row < last; ++row)
        bound += lineBound(table, row, format);
    if (bound > piece.capacity) {
        // A table that fits one piece gets just the room it needs; the pieces of a
        // larger one are reused, so they get room for any run.
        const bool whole = first == 0 && last == table.entryCount();
        piece.capacity = whole ? bound : std::max(bound, cuts.chunk + cuts.chunk / 4);
        piece.bytes.reset(new char[size_t(piece.capacity)]);
    }
    if (cuts.byPlace) {
        piece.size = fillByPlace(table, first, last, format, piece) - piece.bytes.get();
        return;
    }
    char *dst = piece.bytes.get();
    for (qsizetype row = first; row < last; ++row) {
        table.prefetchAhead(row);
        dst = formatEntryLine(table.rawLine(row), format.columns, dst, format.toWindows1252);
        std::memcpy(dst, format.eol.data(), size_t(format.eol.size()));
        dst += format.eol.size();
    }
    piece.size = dst - piece.bytes.get();
}

// Writes every entry line to `device`, in order. Large tables are formatted by two
// helper threads, each a piece at a time, while this thread writes the finished
// pieces; `written` is told of each write once it is out.
template <typename Written>
bool writeEntries(const Table &table, const LineFormat &format, const PieceSizes &sizes,
                  QIODevice &device, Written &&written) {
    // Each piece made by place takes and frees the blocks of its lines' places.
    const KeepingBlocks keeping;
    const PieceCuts cuts = cutPieces(table, format, sizes);
    const std::vector<qsizetype> &starts = cuts.starts;
    const qsizetype pieces = qsizetype(starts.size()) - 1;
    // In writes of a chunk at most, each told of: the bigger pieces made by place
    // written whole made a sorted 1M-entry save of long lines half as slow again.
    auto emitPiece = [&](const Piece &piece) {
        for (qsizetype at = 0; at < piece.size; at += sizes.chunk) {
            const qsizetype bytes = std::min(sizes.chunk, piece.size - at);
            if (device.write(piece.bytes.get() + at, bytes) != bytes)
                return false;
            written(bytes);
        }
        return true;
    };
    auto writeAlone = [&] {
        Piece piece;
        for (qsizetype k = 0; k < pieces; ++k) {
            fillPiece(table, starts[size_t(k)], starts[size_t(k) + 1], format, cuts, piece);
            if (!emitPiece(piece))
                return false;
        }
        return true;
    };
    if (table.entryCount() < twoThreadMinimum || pieces < minimumSharedPieces)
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
            fillPiece(table, starts[size_t(k)], starts[size_t(k) + 1], format, cuts, slot.piece);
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

namespace {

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
        table.prefetchAhead(row);
        if (!mayReadAsUtf8(leadingFields(table.rawLine(row), fields)))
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
        table.prefetchAhead(row);
        if (!textencoding::utf8FitsWindows1252(leadingFields(table.rawLine(row), fields)))
            return false;
    }
    return true;
}

// Writes the table in file form; `written` is told of each piece of bytes once it is out.
} // namespace

TextEncoding parts::encodingToWrite(const Table &table) {
    // Only a table that once held such a text is looked through again.
    const bool fits = table.fitsWindows1252() || table.encoding() != TextEncoding::Windows1252 ||
                      writtenTextsFitWindows1252(table);
    const TextEncoding encoding = textencoding::encodingForWrite(table.encoding(), fits);
    if (encoding == TextEncoding::Windows1252 && windows1252FormReadsAsUtf8(table))
        return TextEncoding::Utf8WithBom;
    return encoding;
}

namespace {

FileResult writeInPieces(const Table &table, QIODevice &device, const Written &written,
                         const PieceSizes &sizes) {
    const TextEncoding encoding = encodingToWrite(table);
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
    if (!writeEntries(table, format, sizes, device, written))
        return FileResult::failure(device.errorString());
    return FileResult::success();
}

FileResult writeTable(const Table &table, QIODevice &device, const Written &written) {
    return writeInPieces(table, device, written, PieceSizes{});
}

} // namespace

FileResult write(const Table &table, QIODevice &device) {
    return writeTable(table, device, [](qsizetype) {});
}

QByteArray toBytes(const Table &table) {
    return bytesOf(table, &writeTable);
}

QByteArray parts::bytesInPieces(const Table &table, const PieceSizes &sizes) {
    return bytesOf(table, [&](const Table &t, QIODevice &device, const Written &written) {
        return writeInPieces(t, device, written, sizes);
    });
}

QByteArray parts::bytesOf(const Table &table, const Writer &write) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    write(table, buffer, [](qsizetype) {});
    return bytes;
}

namespace {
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

FileResult save(const Table &table, const QString &path, const Progress &progress,
                const SaveDeviceWrapper &wrap) {
    return saveFile(table, path, progress, progress ? fileSizeBound(table) : 0, &writeTable, wrap);
}

FileResult parts::saveFile(const Table &table, const QString &path, const Progress &progress,
                           qint64 total, const Writer &write, const SaveDeviceWrapper &wrap) {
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
    const std::unique_ptr<QIODevice> wrapped = wrap ? wrap(file) : nullptr;
    const FileResult written = write(table, wrapped ? *wrapped : file, [&](qsizetype bytes) {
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
