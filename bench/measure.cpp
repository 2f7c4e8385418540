// The timed work of velmora-bench, one function a kind of work, each run in a fresh
// process. Longer than most files: every work the benchmark knows is measured here, so
// that they share one way of reading the table, timing and taking the peak memory.

#include "measure.h"

#include "editing/clipboardforms.h"
#include "search/tablesearch.h"
#include "settings/stringkeys.h"
#include "sorting/sorting.h"
#include "support/bigblocks.h"
#include "table/commands/deleteallentriescommand.h"
#include "table/commands/deleteentriescommand.h"
#include "table/commands/insertentriescommand.h"
#include "table/commands/replacecommand.h"
#include "table/commands/sortcommand.h"
#include "table/csvfile.h"
#include "table/recoverycopy.h"
#include "table/table.h"
#include "table/tablefile.h"
#include "table/tablemodel.h"
#include "table/tableview.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

namespace velmora::bench {

namespace {

using namespace Qt::StringLiterals;

// The columns of a generated table the sorts use (see tablegenerator.h).
constexpr int nameColumn = 0;
constexpr int integerColumn = 2;

// The question of each find work, in every column.
FindQuery findQuery(Work work) {
    switch (work) {
    case Work::FindCaseless:
        return FindQuery{u"LYON"_s, -1, false, false, false};
    case Work::FindAccented:
        return FindQuery{u"z\u00dcrich"_s, -1, false, false, false};
    case Work::FindRegex:
        return FindQuery{u"^Mal.ga$"_s, -1, true, false, true};
    default:
        return FindQuery{u"Lyon"_s, -1, true, false, false};
    }
}
constexpr int sortKindsIntegerColumn = 5;

// A field of /proc/self/status in bytes, or -1 where the system has none.
qint64 statusBytes(QByteArrayView key) {
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(key) && line.size() > key.size() && line[key.size()] == ':') {
            QByteArray value = line.mid(key.size() + 1).trimmed();
            if (value.endsWith(" kB"))
                value.chop(3);
            bool ok = false;
            const qint64 kb = value.toLongLong(&ok);
            return ok ? kb * 1024 : -1;
        }
    }
    return -1;
}

bool sameFiles(const QString &a, const QString &b) {
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 piece = qint64(8) << 20;
    while (!fa.atEnd()) {
        if (fa.read(piece) != fb.read(piece))
            return false;
    }
    return true;
}

double secondsOf(const std::function<void()> &work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

double timeSort(Table &table, int column) {
    return secondsOf([&] { sortBy(table, column); });
}

// A sort before the timed step, then the pause of a person's next click: on the virtual
// machines measured, memory a process has just freed is quick to touch again for a
// moment, and a step timed right after a sort ran on what that sort gave back.
void sortBeforeTheStep(Table &table, int column) {
    sortBy(table, column);
    std::this_thread::sleep_for(std::chrono::seconds(3));
    resetPeakResident();
}

// Makes a step, then times its undo and its redo, each up to the end of the repaint
// of the shown table; the slower counts.
double timeUndoRedo(TableModel &model, TableCommand *step) {
    model.push(step);
    QCoreApplication::processEvents();
    const auto go = [&](void (QUndoStack::*move)()) {
        return secondsOf([&] {
            (model.history().*move)();
            QCoreApplication::processEvents();
        });
    };
    const double undo = go(&QUndoStack::undo);
    const double redo = go(&QUndoStack::redo);
    return std::max(undo, redo);
}

} // namespace

void sortBy(Table &table, int column) {
    // As a sort in the window: the blocks the sort frees kept for those it makes next.
    const KeepingBlocks keeping;
    table.reorder(sortPermutation(table, column, false));
}

GapWatch::GapWatch() {
    m_tick.setInterval(1);
    QObject::connect(&m_tick, &QTimer::timeout, [this] {
        m_longest = std::max(m_longest, m_sinceTick.nsecsElapsed());
        m_sinceTick.restart();
    });
    m_tick.start();
    m_sinceTick.start();
}

double GapWatch::longestSeconds() const {
    return double(std::max(m_longest, m_sinceTick.nsecsElapsed())) / 1e9;
}

namespace {

// Writes a recovery copy of the table while a timer ticks every millisecond on this
// thread, as input events would arrive; returns the longest gap between ticks.
double recoveryStall(TableModel &model, QString &error) {
    QTemporaryDir folder;
    RecoveryCopy copy(model, folder.path());
    copy.setIntervalMs(0);
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&copy, &RecoveryCopy::written, [&](bool written) {
        ok = written;
        loop.quit();
    });
    const GapWatch gaps;
    copy.noteChange();
    loop.exec();
    if (!ok)
        error = u"the recovery copy was not written"_s;
    return gaps.longestSeconds();
}

// A table in the model of a shown table view, as in the window.
struct ShownTable {
    TableModel model;
    TableView view;

    explicit ShownTable(Table &&table) {
        model.resetWith([&](Table &t) { t = std::move(table); });
        view.setTableModel(&model);
        view.resize(800, 600);
        view.show();
        QCoreApplication::processEvents();
    }
};

// Copy, Paste and Delete selected entry on 100,000 entries (every tenth; all of a
// smaller table), on a shown table.
double severalEntries(Work work, Table &&table, qint64 &baseline, QString &error) {
    ShownTable shown(std::move(table));
    TableModel &model = shown.model;
    const qsizetype step = model.table().entryCount() >= 1000000 ? 10 : 1;
    std::vector<qsizetype> rows;
    for (qsizetype row = 0; row < model.table().entryCount() && rows.size() < 100000; row += step)
        rows.push_back(row);
    const qsizetype before = model.table().entryCount();
    resetPeakResident();
    baseline = residentBytes();
    if (work == Work::Copy)
        return secondsOf([&] { ClipboardForms::build(model.table(), rows, false, "\n"); });
    if (work == Work::DeleteEntries) {
        // The delete itself, then its undo and its redo, each with the repaint.
        const auto timed = [&](const std::function<void()> &change) {
            return secondsOf([&] {
                change();
                QCoreApplication::processEvents();
            });
        };
        const double done = timed([&] { model.push(new DeleteEntriesCommand(model, rows)); });
        const double undone = timed([&] { model.history().undo(); });
        const double redone = timed([&] { model.history().redo(); });
        if (model.table().entryCount() + qsizetype(rows.size()) != before)
            error = u"the entries were not deleted"_s;
        return std::max({done, undone, redone});
    }
    const QByteArray text = ClipboardForms::build(model.table(), rows, false, "\n").text;
    resetPeakResident();
    baseline = residentBytes();
    const double seconds = secondsOf([&] {
        PastedRows pasted = PastedRows::fromText(text);
        model.push(new InsertEntriesCommand(model, key::paste_step, 1, std::move(pasted.rows)));
        QCoreApplication::processEvents();
    });
    if (model.table().entryCount() != before + qsizetype(rows.size()))
        error = u"the pasted rows are not all there"_s;
    return seconds;
}

} // namespace

int sortKindColumn(Work work) {
    // The columns come in the order of their works.
    if (work >= Work::ClickUnique && work <= Work::ClickLong)
        return int(work) - int(Work::ClickUnique);
    return int(work) - int(Work::SortUnique);
}

bool sortsAsDates(Work work) {
    const int column = sortKindColumn(work);
    return column == sortKindColumn(Work::SortMoment) || column == sortKindColumn(Work::SortDay);
}

qint64 residentBytes() {
    return statusBytes("VmRSS");
}

qint64 peakResidentBytes() {
    return statusBytes("VmHWM");
}

void resetPeakResident() {
    QFile clear(u"/proc/self/clear_refs"_s);
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

QString workName(Work work) {
    switch (work) {
    case Work::Open:
        return u"open"_s;
    case Work::SortText:
        return u"sort-text"_s;
    case Work::SortNumber:
        return u"sort-number"_s;
    case Work::Save:
        return u"save"_s;
    case Work::Write:
        return u"write"_s;
    case Work::OpenWindow:
        return u"open-window"_s;
    case Work::UndoDeleteAll:
        return u"undo-delete-all"_s;
    case Work::UndoSort:
        return u"undo-sort"_s;
    case Work::RecoveryStall:
        return u"recovery-stall"_s;
    case Work::SortUnique:
        return u"sort-unique"_s;
    case Work::SortForeign:
        return u"sort-foreign"_s;
    case Work::SortMoment:
        return u"sort-moment"_s;
    case Work::SortDay:
        return u"sort-day"_s;
    case Work::SortLong:
        return u"sort-long"_s;
    case Work::SortInteger:
        return u"sort-integer"_s;
    case Work::SortTwice:
        return u"sort-twice"_s;
    case Work::SortTwiceText:
        return u"sort-twice-text"_s;
    case Work::SaveSorted:
        return u"save-sorted"_s;
    case Work::SortCancel:
        return u"sort-cancel"_s;
    case Work::ClickUnique:
        return u"click-unique"_s;
    case Work::ClickForeign:
        return u"click-foreign"_s;
    case Work::ClickMoment:
        return u"click-moment"_s;
    case Work::ClickDay:
        return u"click-day"_s;
    case Work::ClickLong:
        return u"click-long"_s;
    case Work::FindPlain:
        return u"find-plain"_s;
    case Work::FindCaseless:
        return u"find-caseless"_s;
    case Work::FindAccented:
        return u"find-accented"_s;
    case Work::FindRegex:
        return u"find-regex"_s;
    case Work::Filter:
        return u"filter"_s;
    case Work::ReplaceAll:
        return u"replace-all"_s;
    case Work::CsvOpen:
        return u"csv-open"_s;
    case Work::CsvSave:
        return u"csv-save"_s;
    case Work::SortStall:
        return u"sort-stall"_s;
    case Work::OpenStall:
        return u"open-stall"_s;
    case Work::SaveStall:
        return u"save-stall"_s;
    case Work::Copy:
        return u"copy"_s;
    case Work::Paste:
        return u"paste"_s;
    case Work::DeleteEntries:
        return u"delete-entries"_s;
    }
    return {};
}

bool workFromName(const QString &name, Work &work) {
    for (Work w : {Work::Open,          Work::SortText,     Work::SortNumber,    Work::Save,
                   Work::Write,         Work::OpenWindow,   Work::UndoDeleteAll, Work::UndoSort,
                   Work::RecoveryStall, Work::SortUnique,   Work::SortForeign,   Work::SortMoment,
                   Work::SortDay,       Work::SortLong,     Work::SortInteger,   Work::SortTwice,
                   Work::SortTwiceText, Work::SaveSorted,   Work::SortCancel,    Work::ClickUnique,
                   Work::ClickForeign,  Work::ClickMoment,  Work::ClickDay,      Work::ClickLong,
                   Work::FindPlain,     Work::FindCaseless, Work::FindAccented,  Work::FindRegex,
                   Work::Filter,        Work::ReplaceAll,   Work::CsvOpen,       Work::CsvSave,
                   Work::SortStall,     Work::OpenStall,    Work::SaveStall,     Work::Copy,
                   Work::Paste,         Work::DeleteEntries}) {
        if (workName(w) == name) {
            work = w;
            return true;
        }
    }
    return false;
}

QString csvCopy(const QString &file) {
    return file + u".csv"_s;
}

namespace {

// Makes the CSV form of the table file unless it is there; false when it cannot.
bool ensureCsvCopy(const QString &file, QString &error) {
    if (QFile::exists(csvCopy(file)))
        return true;
    Table table;
    FileResult done = tablefile::read(file, table);
    if (done) {
        table.setSeparator(',');
        done = csvfile::save(table, csvCopy(file));
    }
    error = done.error;
    return done.ok;
}

// The columns a work reads: the sorts of the column kinds go by their place.
int columnsNeeded(Work work) {
    switch (work) {
    case Work::SortUnique:
    case Work::SortForeign:
    case Work::SortMoment:
    case Work::SortDay:
    case Work::SortLong:
    case Work::ClickUnique:
    case Work::ClickForeign:
    case Work::ClickMoment:
    case Work::ClickDay:
    case Work::ClickLong:
        return sortKindColumn(work) + 1;
    case Work::SortCancel:
        return sortKindColumn(Work::SortLong) + 1;
    case Work::SortInteger:
    case Work::SortTwice:
        return sortKindsIntegerColumn + 1;
    case Work::SortTwiceText:
        return sortKindColumn(Work::SortDay) + 1;
    default:
        return 0;
    }
}

} // namespace

Measurement measure(Work work, const QString &tableFile) {
    Measurement m;
    const bool csv = work == Work::CsvOpen || work == Work::CsvSave;
    if (csv && !ensureCsvCopy(tableFile, m.error))
        return m;
    const QString file = csv ? csvCopy(tableFile) : tableFile;
    Table table;
    resetPeakResident();
    qint64 baseline = residentBytes();
    QElapsedTimer timer;
    timer.start();
    const FileResult read = readTableFile(file, table);
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (!read) {
        m.error = read.error;
        return m;
    }
    m.entries = table.entryCount();
    if (const int needed = columnsNeeded(work); table.columnCount() < needed) {
        m.error = u"the work needs a table of %1 columns or more"_s.arg(needed);
        return m;
    }
    if (work != Work::Open)
        resetPeakResident();

    switch (work) {
    case Work::Open:
    case Work::CsvOpen:
        m.seconds = readSeconds;
        break;
    case Work::SortText:
    case Work::SortNumber:
        if (work == Work::SortNumber)
            table.setColumnType(integerColumn, ColumnType::Number);
        m.seconds = timeSort(table, work == Work::SortText ? nameColumn : integerColumn);
        break;
    case Work::SortUnique:
    case Work::SortForeign:
    case Work::SortMoment:
    case Work::SortDay:
    case Work::SortLong: {
        const int column = sortKindColumn(work);
        if (sortsAsDates(work))
            table.setColumnType(column, ColumnType::Date);
        m.seconds = timeSort(table, column);
        break;
    }
    case Work::SortInteger:
    case Work::SortTwice:
        if (work == Work::SortTwice) {
            // The first sort leaves the entries' bytes out of their order.
            sortBeforeTheStep(table, 0);
        }
        table.setColumnType(sortKindsIntegerColumn, ColumnType::Number);
        m.seconds = timeSort(table, sortKindsIntegerColumn);
        break;
    case Work::SortTwiceText: {
        // The sort by the dates leaves the texts out of their order.
        const int dayColumn = sortKindColumn(Work::SortDay);
        table.setColumnType(dayColumn, ColumnType::Date);
        sortBeforeTheStep(table, dayColumn);
        m.seconds = timeSort(table, 0);
        break;
    }
    case Work::SortCancel: {
        // As the progress dialog's Cancel does, from the window's thread, at points a
        // quarter of a second apart through the sort, until it ends first: the longest
        // wait counts.
        const int longColumn = sortKindColumn(Work::SortLong);
        for (int cancelAt = 100;; cancelAt += 250) {
            std::atomic<bool> cancelled{false};
            SortOutcome outcome;
            std::thread sorting(
                [&] { outcome = sortOutcome(table, longColumn, false, WorkStop(cancelled)); });
            std::this_thread::sleep_for(std::chrono::milliseconds(cancelAt));
            timer.restart();
            cancelled = true;
            sorting.join();
            if (outcome.finished)
                break;
            m.seconds = std::max(m.seconds, double(timer.nsecsElapsed()) / 1e9);
        }
        if (m.seconds < 0)
            m.error = u"the sort ended before the first cancel"_s;
        break;
    }
    case Work::Save:
    case Work::SaveSorted:
    case Work::CsvSave: {
        if (work == Work::SaveSorted) {
            // The sort leaves the entries' bytes out of their order.
            sortBeforeTheStep(table, 0);
        }
        const QString copy = file + u".saved"_s;
        timer.restart();
        const FileResult saved = saveTableFile(table, copy);
        m.seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!saved)
            m.error = saved.error;
        break;
    }
    case Work::Write: {
        QFile copy(file + u".saved"_s);
        timer.restart();
        if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
            m.error = copy.errorString();
            break;
        }
        const FileResult written = tablefile::write(table, copy);
        copy.close();
        m.seconds = double(timer.nsecsElapsed()) / 1e9;
        if (!written)
            m.error = written.error;
        break;
    }
    case Work::OpenWindow:
    case Work::SortStall:
    case Work::OpenStall:
    case Work::SaveStall:
    case Work::ClickUnique:
    case Work::ClickForeign:
    case Work::ClickMoment:
    case Work::ClickDay:
    case Work::ClickLong:
        m.error = u"the window is measured by its own process"_s;
        break;
    case Work::FindPlain:
    case Work::FindCaseless:
    case Work::FindAccented:
    case Work::FindRegex: {
        const FindQuery query = findQuery(work);
        timer.restart();
        const FieldMatcher matcher(query);
        const std::vector<qsizetype> found = findMatchingEntries(table, matcher);
        m.seconds = double(timer.nsecsElapsed()) / 1e9;
        m.matches = qsizetype(found.size());
        break;
    }
    case Work::Filter:
    case Work::ReplaceAll: {
        TableModel model;
        model.resetWith([&](Table &t) { t = std::move(table); });
        const FindQuery query = findQuery(Work::FindPlain);
        resetPeakResident();
        baseline = residentBytes();
        timer.restart();
        const FieldMatcher matcher(query);
        std::vector<qsizetype> found = findMatchingEntries(model.table(), matcher);
        m.matches = qsizetype(found.size());
        if (work == Work::Filter) {
            model.setFilter(std::move(found));
        } else {
            // As Replace all does: the new texts of every matching entry, one step.
            std::vector<QStringList> fields;
            fields.reserve(found.size());
            for (qsizetype row : found)
                fields.push_back(
                    replacedFields(model.table(), row, matcher, u"Lugdunum"_s, -1, nullptr));
            model.push(new ReplaceCommand(model, std::move(found), std::move(fields)));
        }
        m.seconds = double(timer.nsecsElapsed()) / 1e9;
        break;
    }
    case Work::Copy:
    case Work::Paste:
    case Work::DeleteEntries:
        m.seconds = severalEntries(work, std::move(table), baseline, m.error);
        break;
    case Work::UndoDeleteAll:
    case Work::UndoSort:
    case Work::RecoveryStall: {
        // The steps work on the model of a shown table view, as in the window; the
        // memory counts from the table as read, with the step made.
        ShownTable shown(std::move(table));
        TableModel &model = shown.model;
        EntryOrder order;
        if (work == Work::UndoSort)
            order = sortPermutation(model.table(), nameColumn, false);
        resetPeakResident();
        baseline = residentBytes();
        if (work == Work::RecoveryStall)
            m.seconds = recoveryStall(model, m.error);
        else if (work == Work::UndoDeleteAll)
            m.seconds = timeUndoRedo(model, new DeleteAllEntriesCommand(model));
        else
            m.seconds = timeUndoRedo(model, new SortCommand(model, std::move(order)));
        break;
    }
    }
    const qint64 peak = peakResidentBytes();
    m.peakBytes = peak >= 0 && baseline >= 0 ? peak - baseline : -1;
    if (work == Work::Save || work == Work::Write || work == Work::CsvSave) {
        const QString copy = file + u".saved"_s;
        m.identical = sameFiles(file, copy);
        QFile::remove(copy);
    }
    return m;
}

QByteArray toJson(const Measurement &m) {
    QJsonObject o;
    o[u"seconds"_s] = m.seconds;
    o[u"peakBytes"_s] = double(m.peakBytes);
    o[u"entries"_s] = double(m.entries);
    o[u"identical"_s] = m.identical;
    o[u"matches"_s] = double(m.matches);
    if (m.againSeconds >= 0) {
        o[u"againSeconds"_s] = m.againSeconds;
        o[u"againPeakBytes"_s] = double(m.againPeakBytes);
    }
    if (!m.error.isEmpty())
        o[u"error"_s] = m.error;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

Measurement fromJson(const QByteArray &json) {
    Measurement m;
    const QJsonObject o = QJsonDocument::fromJson(json).object();
    if (o.isEmpty()) {
        m.error = u"no result"_s;
        return m;
    }
    m.seconds = o[u"seconds"_s].toDouble(-1);
    m.peakBytes = qint64(o[u"peakBytes"_s].toDouble(-1));
    m.entries = qsizetype(o[u"entries"_s].toDouble());
    m.identical = o[u"identical"_s].toBool(true);
    m.matches = qsizetype(o[u"matches"_s].toDouble(-1));
    m.againSeconds = o[u"againSeconds"_s].toDouble(-1);
    m.againPeakBytes = qint64(o[u"againPeakBytes"_s].toDouble(-1));
    m.error = o[u"error"_s].toString();
    return m;
}

} // namespace velmora::bench
