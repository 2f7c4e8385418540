#include "backgroundwork.h"

#include "settings/fixedtexts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <thread>

namespace velmora {

namespace {

// Work that runs longer than this shows a progress dialog.
constexpr int progressDelayMs = 300;

// While work reads the table on another thread, keeps away what could change it:
// input, drops and the closing of a window. Once shown, the modal progress dialog
// blocks these too; this covers the moments before.
// The progress dialog itself, with its Cancel button, still takes input.
class ChangeBlocker : public QObject {
public:
    explicit ChangeBlocker(const QWidget *allowed) : m_allowed(allowed) {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~ChangeBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override {
        const auto *widget = qobject_cast<const QWidget *>(receiver);
        if (widget && (widget == m_allowed || m_allowed->isAncestorOf(widget)))
            return false;
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::Close:
            event->ignore();
            return true;
        default:
            return false;
        }
    }

private:
    const QWidget *m_allowed;
};

} // namespace

bool runInBackground(QWidget *window, const QString &label, const std::function<void()> &work) {
    QProgressDialog progress(window);
    const ChangeBlocker blocker(&progress);
    auto *text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    progress.setLabel(text);
    progress.setWindowTitle(fixedtexts::programTitle.toString());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setRange(0, 0);
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QTimer::singleShot(progressDelayMs, &progress, &QProgressDialog::show);

    QEventLoop loop;
    // Cancel drops the result: the work only reads the table, which stays as it was.
    bool cancelled = false;
    QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
        cancelled = true;
        progress.hide();
    });
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    // The loop also ends when the program is told to quit: the work still finishes
    // before anything goes.
    worker.join();
    return !cancelled && !progress.wasCanceled();
}

} // namespace velmora
