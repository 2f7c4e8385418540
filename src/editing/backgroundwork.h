#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace velmora {

// Runs `work` on a thread of its own while this thread runs an event loop, so that
// windows repaint; input that could change the table is held off meanwhile. Work that
// takes a while shows a progress dialog over `window` with `label` and a Cancel
// button. Returns false when the user cancelled: the work then still runs to its end
// first, and its result is to be dropped.
bool runInBackground(QWidget *window, const QString &label, const std::function<void()> &work);

} // namespace velmora
