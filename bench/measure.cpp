#include "measure.h"

#include "editing/sorting.h"
#include "table/table.h"
#include "table/tablefile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmora::bench {

namespace {

using namespace Qt::StringLiterals;

// The columns of a generated table the sorts use (see tablegenerator.h).
constexpr int nameColumn = 0;
constexpr int integerColumn = 2;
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

double timeSort(Table &table, int column) {
    QElapsedTimer timer;
    timer.start();
    const std::vector<qsizetype> order = sortPermutation(table, column, false);
    table.reorder(order);
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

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
    case Work::SortTwice:
        return u"sort-twice"_s;
    }
    return {};
}

bool workFromName(const QString &name, Work &work) {
    for (Work w : {Work::Open, Work::SortText, Work::SortNumber, Work::Save, Work::Write,
                   Work::OpenWindow, Work::SortUnique, Work::SortForeign, Work::SortMoment,
                   Work::SortDay, Work::SortLong, Work::SortTwice}) {
        if (workName(w) == name) {
            work = w;
            return true;
        }
    }
    return false;
}

Measurement measure(Work work, const QString &file) {
    Measurement m;
    Table table;
    resetPeakResident();
    const qint64 baseline = residentBytes();
    QElapsedTimer timer;
    timer.start();
    const FileResult read = tablefile::read(file, table);
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (!read) {
        m.error = read.error;
        return m;
    }
    m.entries = table.entryCount();
    if (work != Work::Open)
        resetPeakResident();

    switch (work) {
    case Work::Open:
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
        // The columns of the sort kinds, in the order of these works.
        const int column = int(work) - int(Work::SortUnique);
        if (work == Work::SortMoment || work == Work::SortDay)
            table.setColumnType(column, ColumnType::Date);
        m.seconds = timeSort(table, column);
        break;
    }
    case Work::SortTwice:
        // Untimed: the first sort leaves the entries' bytes out of their order.
        timeSort(table, 0);
        resetPeakResident();
        table.setColumnType(sortKindsIntegerColumn, ColumnType::Number);
        m.seconds = timeSort(table, sortKindsIntegerColumn);
        break;
    case Work::Save: {
        const QString copy = file + u".saved"_s;
        timer.restart();
        const FileResult saved = tablefile::save(table, copy);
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
        m.error = u"the window is measured by its own process"_s;
        break;
    }
    const qint64 peak = peakResidentBytes();
    m.peakBytes = peak >= 0 && baseline >= 0 ? peak - baseline : -1;
    if (work == Work::Save || work == Work::Write) {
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
    m.error = o[u"error"_s].toString();
    return m;
}

} // namespace velmora::bench
