#include "measure.h"

#include "app/mainwindow.h"
#include "editing/editcommands.h"
#include "table/commands/columntypecommand.h"
#include "table/filecommands.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>

namespace velmora::bench {

namespace {

using namespace Qt::StringLiterals;

// Answers every message box with OK and keeps the last text, so that a failed open
// shows up in the result instead of waiting for a click.
class QuietPrompts : public Prompts {
public:
    QString lastMessage;
    int messageBox(const QString &text, int, const QString &) override {
        lastMessage = text;
        return msgbox::resultOk;
    }
    QString inputBox(const QString &, const QString &) override { return {}; }
    QString openFileName(const QString &, const QString &, const QStringList &) override {
        return {};
    }
    QString saveTarget; // what Save as is told, none for a cancel
    QString saveFileName(const QString &, const QString &, const QStringList &, int *) override {
        return saveTarget;
    }
    int choose(const QString &, const QString &, const QStringList &buttons) override {
        return int(buttons.size()) - 1;
    }
};

// Notes the end of the first paint of the table's rows: the paint event is delivered
// from here, without the filter, and the time taken once it is done.
class FirstPaint : public QObject {
public:
    FirstPaint(TableView &view, QElapsedTimer &timer) : m_view(view), m_timer(timer) {}

    bool painted() const { return m_seconds >= 0; }
    double seconds() const { return m_seconds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::Paint || !m_timer.isValid() || m_view.model()->rowCount() == 0)
            return false;
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        m_seconds = double(m_timer.nsecsElapsed()) / 1e9;
        return true;
    }

private:
    TableView &m_view;
    QElapsedTimer &m_timer;
    double m_seconds = -1;
};

// Opens `file` in `window` as the user would, and waits for the first paint of its
// entries; false with the reason in `m` when it never came. `opening` is called just
// before the open command, once the empty window has settled; `emptyBytes` is what the
// process held then.
bool openAndPaint(MainWindow &window, QuietPrompts &prompts, const QString &file, Measurement &m,
                  const std::function<void()> &opening, qint64 &emptyBytes) {
    window.showAtStart();
    // Let the empty window paint and settle before the clock starts.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    QElapsedTimer timer;
    FirstPaint firstPaint(*window.listView(), timer);
    window.listView()->viewport()->installEventFilter(&firstPaint);
    resetPeakResident();
    const qint64 baseline = residentBytes();
    emptyBytes = baseline;

    if (opening)
        opening();
    timer.start();
    window.openTableFile(file);
    QElapsedTimer limit;
    limit.start();
    while (!firstPaint.painted() && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    // The table shows once its last rows do: the work after it starts from there.
    while (window.listView()->tableModel()->isRevealing() && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);

    const qint64 peak = peakResidentBytes();
    m.peakBytes = peak >= 0 && baseline >= 0 ? peak - baseline : -1;
    m.entries = window.listView()->tableModel()->table().entryCount();
    if (!firstPaint.painted()) {
        m.error =
            prompts.lastMessage.isEmpty() ? u"the table was never painted"_s : prompts.lastMessage;
        return false;
    }
    m.seconds = firstPaint.seconds();
    return true;
}

// Does `work` in the shown window while a timer ticks every millisecond, as input
// would arrive, up to the end of the repaint that follows: the longest gap between
// ticks, and the memory the work added.
void watchStall(Measurement &m, const std::function<void()> &work) {
    const GapWatch gaps;
    resetPeakResident();
    const qint64 baseline = residentBytes();
    work();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 peak = peakResidentBytes();
    m.peakBytes = peak >= 0 && baseline >= 0 ? peak - baseline : -1;
    m.seconds = gaps.longestSeconds();
}

} // namespace

namespace {

// Opens `file` in a main window with settings of its own (the user's stay untouched)
// and, once the table shows, has `then` measure in it; `opening` and `emptyBytes` as for
// openAndPaint.
Measurement
inOpenedWindow(const QString &file,
               const std::function<void(MainWindow &, QuietPrompts &, Measurement &)> &then,
               const std::function<void()> &opening = {}, qint64 *emptyBytes = nullptr) {
    Measurement m;
    QTemporaryDir programFolder;
    QuietPrompts prompts;
    MainWindow window(programFolder.path(), prompts);
    qint64 empty = -1;
    const bool opened = openAndPaint(window, prompts, file, m, opening, empty);
    if (emptyBytes)
        *emptyBytes = empty;
    if (opened && then)
        then(window, prompts, m);
    return m;
}

} // namespace

Measurement measureWindow(const QString &file) {
    return inOpenedWindow(file, {});
}

Measurement measureSortStall(const QString &file) {
    return inOpenedWindow(file, [](MainWindow &window, QuietPrompts &, Measurement &m) {
        TableView &view = *window.listView();
        // A selection, as a user has one: it must follow its entry through the sort.
        view.setCurrentIndex(view.model()->index(0, 0));
        watchStall(m, [&] { window.editCommands().columnClicked(0); });
        if (!view.sorted())
            m.error = u"the sort did not happen"_s;
    });
}

Measurement measureClickSort(Work click, const QString &file) {
    // The peak counts from the empty window, as a sort's does from the empty table.
    qint64 emptyBytes = -1;
    const auto clicks = [&](MainWindow &window, QuietPrompts &prompts, Measurement &m) {
        TableView &view = *window.listView();
        TableModel &model = *view.tableModel();
        const int column = sortKindColumn(click);
        if (column >= model.table().columnCount()) {
            m.error = u"the work needs a table of %1 columns or more"_s.arg(column + 1);
            return;
        }
        if (sortsAsDates(click))
            model.push(new ColumnTypeCommand(model, column, ColumnType::Date));
        view.setCurrentIndex(view.model()->index(0, 0));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QHeaderView &header = *view.horizontalHeader();
        const QPoint title(header.sectionViewportPosition(column) + header.sectionSize(column) / 2,
                           header.height() / 2);
        resetPeakResident();
        // The click returns once the sort is in; the time runs to the end of the
        // repaint that shows the new order.
        const auto timedClick = [&]() -> double {
            QElapsedTimer timer;
            timer.start();
            const int steps = model.history().count();
            QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, title);
            FirstPaint repaint(view, timer);
            view.viewport()->installEventFilter(&repaint);
            QElapsedTimer limit;
            limit.start();
            while (!repaint.painted() && limit.elapsed() < 600000)
                QCoreApplication::processEvents(
                    QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
            view.viewport()->removeEventFilter(&repaint);
            if (model.history().count() != steps + 1)
                m.error = prompts.lastMessage.isEmpty() ? u"the click did not sort"_s
                                                        : prompts.lastMessage;
            return repaint.seconds();
        };
        const auto peakNow = [&] {
            const qint64 peak = peakResidentBytes();
            return peak >= 0 && emptyBytes >= 0 ? peak - emptyBytes : -1;
        };
        m.seconds = timedClick();
        m.peakBytes = peakNow();
        if (m.error.isEmpty()) {
            m.againSeconds = timedClick();
            m.againPeakBytes = peakNow();
        }
    };
    return inOpenedWindow(file, clicks, {}, &emptyBytes);
}

Measurement measureOpenStall(const QString &file) {
    std::optional<GapWatch> gaps;
    return inOpenedWindow(
        file,
        [&](MainWindow &, QuietPrompts &, Measurement &m) { m.seconds = gaps->longestSeconds(); },
        [&] { gaps.emplace(); });
}

Measurement measureSaveStall(const QString &file) {
    return inOpenedWindow(file, [](MainWindow &window, QuietPrompts &prompts, Measurement &m) {
        prompts.saveTarget = QDir(QDir::tempPath()).filePath(u"velmora-bench-saved.vmd"_s);
        bool saved = false;
        watchStall(m, [&] { saved = window.fileCommands().saveTableAs(); });
        QFile::remove(prompts.saveTarget);
        if (!saved)
            m.error =
                prompts.lastMessage.isEmpty() ? u"the save did not happen"_s : prompts.lastMessage;
    });
}

} // namespace velmora::bench
