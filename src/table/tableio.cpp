#include "tableio.h"

#include "csvfile.h"
#include "platform/backgroundwork.h"
#include "settings/fixedtexts.h"
#include "tablefile.h"

#include <QFileInfo>

#include <algorithm>
#include <functional>

namespace velmora {

namespace {

FileResult reported(const FileResult &result, Prompts &prompts) {
    if (!result)
        prompts.messageBox(result.error, msgbox::failure, fixedtexts::programTitle.toString());
    return result;
}

// Runs `work` on a worker thread while a progress dialog over `window` shows how far it
// is; events, paints among them, go on meanwhile. It cannot be cancelled: the worker
// uses the table. Returns once the work is done.
FileResult runWithProgress(QWidget *window, const QString &label,
                           const std::function<FileResult(const WorkProgress &)> &work) {
    FileResult result;
    runInBackground(window, {label, false, true},
                    [&](const WorkProgress &progress) { result = work(progress); });
    return result;
}

bool goesToWorker(qint64 bytes, const FileIoSettings &io) {
    return bytes > io.workerThresholdBytes;
}

// The size of the table in file form, from a sample of its entries spread over it.
qint64 estimatedFileBytes(const Table &table) {
    constexpr qsizetype samples = 256;
    const qsizetype entries = table.entryCount();
    if (entries == 0)
        return 0;
    const qsizetype step = std::max<qsizetype>(1, entries / samples);
    qint64 bytes = 0;
    qsizetype seen = 0;
    for (qsizetype row = 0; row < entries; row += step, ++seen)
        bytes += table.rawLine(row).size() + table.columnCount() + 2;
    return bytes / seen * entries;
}

} // namespace

FileResult readIntoView(TableView &listView, const QString &path, Prompts &prompts,
                        const QString &progressLabel, const FileIoSettings &io) {
    return reported(readQuietly(listView, path, progressLabel, io), prompts);
}

FileResult readQuietly(TableView &listView, const QString &path, const QString &progressLabel,
                       const FileIoSettings &io) {
    TableModel &model = *listView.tableModel();
    FileResult result;
    if (!goesToWorker(QFileInfo(path).size(), io)) {
        model.resetWith([&](Table &table) { result = readTableFile(path, table); });
        return result;
    }
    // Emptied first, as every read does, which also frees the old table's memory for
    // the new one; the window shows the empty table while the file comes in.
    model.resetWith([](Table &table) { table.clear(); });
    Table incoming;
    result =
        runWithProgress(listView.window(), progressLabel, [&](const tablefile::Progress &progress) {
            return readTableFile(path, incoming, progress);
        });
    model.resetWith([&](Table &table) { table = std::move(incoming); });
    return result;
}

FileResult writeFromView(TableView &listView, const QString &path, Prompts &prompts,
                         const QString &progressLabel, const FileIoSettings &io) {
    const Table &table = listView.tableModel()->table();
    if (!goesToWorker(estimatedFileBytes(table), io))
        return reported(saveTableFile(table, path, {}, io.wrapSaveDevice), prompts);
    // The dialog is modal, so nothing changes the table while the worker writes it.
    return reported(runWithProgress(listView.window(), progressLabel,
                                    [&](const tablefile::Progress &progress) {
                                        return saveTableFile(table, path, progress,
                                                             io.wrapSaveDevice);
                                    }),
                    prompts);
}

} // namespace velmora
