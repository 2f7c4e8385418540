#include "tableio.h"

#include "csvfile.h"
#include "settings/fixedtexts.h"
#include "tablefile.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <system_error>
#include <thread>

namespace velmora {

namespace {

FileResult reported(const FileResult &result, Prompts &prompts) {
    if (!result)
        prompts.messageBox(result.error, msgbox::failure, fixedtexts::programTitle.toString());
    return result;
}

// A progress dialog the user cannot close: while it is up, the worker uses the table.
class WorkDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void reject() override {}
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

using Work = std::function<FileResult(const tablefile::Progress &)>;

// Runs `work` on a worker thread while a window-modal progress dialog over `window`
// shows how far it is; events, paints among them, go on meanwhile. Returns once the
// work is done.
FileResult runWithProgress(QWidget *window, const QString &label, const Work &work) {
    constexpr int steps = 1000;
    WorkDialog dialog(window);
    dialog.setWindowTitle(fixedtexts::programTitle.toString());
    dialog.setLabelText(label);
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setCancelButton(nullptr);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    dialog.setMinimumDuration(0);
    dialog.setRange(0, steps);
    dialog.setValue(0);
    dialog.show();

    // The worker only stores how far it is; the dialog looks now and then.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    QTimer poll;
    poll.setInterval(50);
    auto showProgress = [&] {
        const qint64 of = total.load();
        if (of > 0)
            dialog.setValue(int(std::min<qint64>(steps, done.load() * steps / of)));
    };
    QObject::connect(&poll, &QTimer::timeout, &dialog, showProgress);
    const tablefile::Progress progress = [&](qint64 d, qint64 t) {
        total.store(t);
        done.store(d);
    };

    QEventLoop loop;
    FileResult result;
    std::thread worker;
    try {
        worker = std::thread([&] {
            result = work(progress);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        return work({}); // no thread to be had: do it here
    }
    poll.start();
    loop.exec();
    // The loop also ends when the program quits; the worker still owns the table.
    worker.join();
    poll.stop();
    showProgress();
    dialog.hide();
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
