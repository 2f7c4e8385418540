#pragma once

#include "fileresult.h"
#include "platform/prompts.h"
#include "tablefile.h"
#include "tableview.h"

#include <QString>

namespace velmora {

// How the view's table goes to and from its files.
struct FileIoSettings {
    // About 200 ms of reading or writing on a slow disk.
    static constexpr qint64 defaultWorkerThresholdBytes = qint64(32) << 20;
    // A file, or a table in file form, larger than this many bytes is read or written
    // on a worker thread while a progress dialog over the window shows how far it is,
    // so that the window keeps repainting. Negative: every file goes there.
    qint64 workerThresholdBytes = defaultWorkerThresholdBytes;
    // Where tests put a device between a save and its file.
    tablefile::SaveDeviceWrapper wrapSaveDevice;
};

// Reads the table file at `path` into the view's table, replacing it; the view's
// colours, grid lines, font and sort settings stay. A failure keeps what was read
// before it and is shown in one message box. A large file shows `progressLabel`
// in its progress dialog.
FileResult readIntoView(TableView &listView, const QString &path, Prompts &prompts,
                        const QString &progressLabel = {}, const FileIoSettings &io = {});

// The same without the message: the caller reports a failure in its own words.
FileResult readQuietly(TableView &listView, const QString &path, const QString &progressLabel = {},
                       const FileIoSettings &io = {});

// Writes the view's table, in its displayed order, to `path`. A failure is shown in
// one message box; the table is unchanged.
FileResult writeFromView(TableView &listView, const QString &path, Prompts &prompts,
                         const QString &progressLabel = {}, const FileIoSettings &io = {});

} // namespace velmora
