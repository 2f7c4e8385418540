#include "backgroundwork.h"

#include "settings/fixedtexts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>

namespace velmora {

namespace {

// Work without a measure that runs longer than this shows its progress dialog.
constexpr int progressDelayMs = 300;
// Steps of a measured progress bar, and how often it looks how far the work is.
constexpr int progressSteps = 1000;
constexpr int progressPollMs = 50;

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

// A progress dialog that only closes through Cancel when the work may be cancelled.
class WorkDialog : public QProgressDialog {
public:
    WorkDialog(QWidget *parent, bool cancellable)
        : QProgressDialog(parent), m_cancellable(cancellable) {}

protected:
    void reject() override {
        if (m_cancellable)
            QProgressDialog::reject();
    }
    void closeEvent(QCloseEvent *event) override {
        if (m_cancellable)
            QProgressDialog::closeEvent(event);
        else
            event->ignore();
    }

private:
    bool m_cancellable;
};

} // namespace

bool runInBackground(QWidget *window, const BackgroundWork &how,
                     const std::function<void(const WorkProgress &)> &work) {
    WorkDialog dialog(window, how.cancellable);
    const ChangeBlocker blocker(&dialog);
    auto *text = new QLabel(how.label);
    text->setTextFormat(Qt::PlainText);
    dialog.setLabel(text);
    dialog.setWindowTitle(fixedtexts::programTitle.toString());
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!how.cancellable)
        dialog.setCancelButton(nullptr);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setRange(0, how.measured ? progressSteps : 0);
    if (how.measured) {
        dialog.setMinimumDuration(0);
        dialog.setValue(0);
        dialog.show();
    } else {
        QTimer::singleShot(progressDelayMs, &dialog, &QProgressDialog::show);
    }

    // The worker only stores how far it is; the dialog looks now and then.
    std::atomic<qint64> done{0};
    std::atomic<qint64> total{0};
    const WorkProgress progress = [&](qint64 d, qint64 t) {
        total.store(t);
        done.store(d);
    };
    auto showProgress = [&] {
        const qint64 of = total.load();
        if (how.measured && of > 0)
            dialog.setValue(int(std::min<qint64>(progressSteps, done.load() * progressSteps / of)));
    };
    QTimer poll;
    poll.setInterval(progressPollMs);
    QObject::connect(&poll, &QTimer::timeout, &dialog, showProgress);

    QEventLoop loop;
    bool cancelled = false;
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        cancelled = true;
        if (how.cancelled)
            how.cancelled->store(true);
        dialog.hide();
    });
    std::thread worker;
    try {
        worker = std::thread([&] {
            work(progress);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        work(progress); // no thread to be had: do it here
        return true;
    }
    poll.start();
    loop.exec();
    // The loop also ends when the program is told to quit: the work still finishes
    // before anything goes.
    worker.join();
    poll.stop();
    showProgress();
    dialog.hide();
    return !cancelled && !dialog.wasCanceled();
}

} // namespace velmora
