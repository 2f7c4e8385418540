#pragma once

#include "fileresult.h"
#include "platform/prompts.h"
#include "tableview.h"

#include <QString>

namespace velmora {

// Reads the table file at `path` into the view's table, replacing it; the view's
// colours, grid lines, font and sort settings stay. A failure keeps what was read
// before it and is shown in one message box. A large file shows `progressLabel`
// in its progress dialog.
FileResult readIntoView(TableView &listView, const QString &path, Prompts &prompts,
                        const QString &progressLabel = {});

// The same without the message: the caller reports a failure in its own words.
FileResult readQuietly(TableView &listView, const QString &path, const QString &progressLabel = {});

// Writes the view's table, in its displayed order, to `path`. A failure is shown in
// one message box; the table is unchanged.
FileResult writeFromView(TableView &listView, const QString &path, Prompts &prompts,
                         const QString &progressLabel = {});

// A file, or a table in file form, larger than this many bytes is read or written on a
// worker thread while a progress dialog over the window shows how far it is, so that
// the window keeps repainting. Tests lower it; a negative value sends every file there.
qint64 workerThresholdBytes();
void setWorkerThresholdBytes(qint64 bytes);

} // namespace velmora
