#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <functional>

class QWidget;

namespace velmora {

// How far work on another thread is: `done` of `total`, told from there now and then.
using WorkProgress = std::function<void(qint64 done, qint64 total)>;

// The progress dialog of work in the background.
struct BackgroundWork {
    QString label;
    // The user may cancel, and the work's result is to be dropped. The work runs on to
    // its end first unless it looks at `cancelled`. Work that replaces what the window
    // shows (a file read) goes on instead.
    bool cancellable = true;
    // Shown at once with how far the work is, for work known to be long (a large file);
    // else shown without a measure once the work has run a moment.
    bool measured = false;
    // Set at once when the user cancels, for work that stops early when it is.
    std::atomic<bool> *cancelled = nullptr;
};

// Runs `work` on a thread of its own while this thread runs an event loop, so that
// windows repaint; input that could change the table is held off meanwhile, and a
// progress dialog over `window` says what runs. Returns false when the user cancelled.
// When no thread can be started, the work runs here. The one way the program runs long
// work: reads and saves of large files, sorts and pastes.
bool runInBackground(QWidget *window, const BackgroundWork &how,
                     const std::function<void(const WorkProgress &)> &work);

} // namespace velmora
