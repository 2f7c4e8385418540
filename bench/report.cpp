/*
 * Turns raw samples into verdicts. Report::add reduces the runs of one piece of work to a median,
 * a range and a peak, sets them beside targetSeconds and memoryTargetRatio, and appends the result
 * to m_results as a JSON object. Both table() and json() render that array, so text and JSON carry
 * the same figures, in the order of the add calls. A negative time, size or target stands for
 * "none". An error clears m_allRan, and nothing sets it again.
 */
#include "report.h"

#include <QFile>
#include <QJsonDocument>
#include <QSysInfo>
#include <QThread>

#include <algorithm>

namespace velmora::bench {

namespace {

using namespace Qt::StringLiterals;

// Returns what follows the first colon on the first line that starts with `key`, trimmed:
// "MemTotal:   16 kB" gives "16 kB". A file that does not open, or a key that is not found, gives
// an empty string rather than an error.
QString firstLineValue(const QString &path, QByteArrayView key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Read whole, not line by line until atEnd(): files under /proc report a size of 0, which
    // QFile can take for their end.
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const qsizetype colon = line.indexOf(':');
            return QString::fromUtf8(line.mid(colon + 1).trimmed());
        }
    }
    return {};
}

QString seconds(double s) {
    return s < 0 ? u"-"_s : u"%1 s"_s.arg(s, 0, 'f', 3);
}

// Decimal megabytes: 1,500,000 bytes print as "1.5 MB".
QString megabytes(double bytes) {
    return bytes < 0 ? u"-"_s : u"%1 MB"_s.arg(bytes / 1e6, 0, 'f', 1);
}

// Widens but does not cut: a text longer than `width` stays whole and pushes the rest of its row
// to the right.
QString padded(const QString &text, int width) {
    return text.leftJustified(width);
}

} // namespace

QJsonObject machineDescription() {
    QJsonObject m;
    m[u"processor"_s] = firstLineValue(u"/proc/cpuinfo"_s, "model name");
    m[u"cores"_s] = QThread::idealThreadCount();
    m[u"memory"_s] = firstLineValue(u"/proc/meminfo"_s, "MemTotal");
    m[u"system"_s] = QSysInfo::prettyProductName();
    m[u"kernel"_s] = QSysInfo::kernelVersion();
    m[u"qt"_s] = QString::fromLatin1(qVersion());
    m[u"compiler"_s] = QString::fromLatin1(__VERSION__);
#ifdef NDEBUG
    m[u"build"_s] = u"release"_s;
#else
    m[u"build"_s] = u"debug"_s;
#endif
    return m;
}

// Targets exist for exactly 1,000,000 and 10,000,000 entries; 999,999 gives -1. The first switch
// applies to any number of columns, the second to ten only, so the column check must stay between
// them: placed earlier, it would take the targets from a six-column table of the sort kinds.
double targetSeconds(Work work, qsizetype entries, int columns) {
    if (entries != 1000000 && entries != 10000000)
        return -1;
    const bool large = entries == 10000000;
    // The sorts of the sort kinds: at 10M, any sort within 1.5 s.
    switch (work) {
    case Work::SortUnique:
    case Work::SortForeign:
    case Work::SortMoment:
    case Work::SortTwiceText:
    case Work::ClickUnique:
    case Work::ClickForeign:
    case Work::ClickMoment:
        return large ? 1.5 : 0.4;
    case Work::SortDay:
    case Work::ClickDay:
        return large ? 1.5 : 0.3;
    case Work::SortLong:
    case Work::ClickLong:
        return large ? 1.5 : 0.6;
    case Work::SortInteger:
    case Work::SortTwice:
        return large ? 1.5 : 0.2;
    case Work::SaveSorted:
        return large ? 2.0 : -1;
    case Work::SortCancel:
        return 0.1;
    default:
        break;
    }
    if (columns != 10)
        return -1;
    switch (work) {
    case Work::Open:
    case Work::OpenWindow:
        return large ? 3.0 : 0.3;
    case Work::SortText:
        return large ? 5.0 : 0.4;
    case Work::SortNumber:
        return large ? 2.0 : 0.2;
    case Work::Save:
    case Work::Write:
        return large ? 2.0 : 0.2;
    case Work::UndoDeleteAll:
    case Work::UndoSort:
        return 0.2;
    case Work::RecoveryStall:
        return 0.05;
    case Work::SortStall:
    case Work::OpenStall:
    case Work::SaveStall:
        return 0.1;
    case Work::FindPlain:
    case Work::FindCaseless:
    case Work::FindAccented:
    case Work::Filter:
        return large ? 1.0 : 0.1;
    case Work::FindRegex:
        return large ? -1 : 1.0;
    case Work::ReplaceAll:
        return large ? -1 : 1.0;
    case Work::Copy:
    case Work::Paste:
        return 1.0; // 100,000 entries
    case Work::DeleteEntries:
        return 0.2;
    // Works without a case in either switch, such as CsvOpen and CsvSave, end here and are
    // reported without a verdict on time.
    default:
        break;
    }
    return -1;
}

// Failed samples are left out of the figures, but one is enough to mark the whole row as an error.
// Peaks are the highest of the good runs, while entries and matches come from the last good one.
void Report::add(const benchdata::TableShape &shape, const QString &encoding, qint64 fileBytes,
                 Work work, const QList<Measurement> &samples) {
    QString error;
    QList<double> times;
    QList<double> againTimes; // of a second click, on its own row
    qint64 peak = -1;
    qint64 againPeak = -1;
    bool identical = true;
    qsizetype entries = -1;
    qsizetype matches = -1;
    for (const Measurement &m : samples) {
        if (!m.error.isEmpty()) {
            error = m.error;
            continue;
        }
        times << m.seconds;
        if (m.againSeconds >= 0)
            againTimes << m.againSeconds;
        peak = std::max(peak, m.peakBytes);
        againPeak = std::max(againPeak, m.againPeakBytes);
        identical = identical && m.identical;
        entries = m.entries;
        matches = m.matches;
    }
    // `entries` is still -1 when no run succeeded, so the error of the run itself is kept then.
    // Otherwise a wrong count replaces it, and a differing file replaces both.
    if (entries >= 0 && entries != shape.entries)
        error = u"read %1 entries of %2"_s.arg(entries).arg(shape.entries);
    if (!identical)
        error = u"the saved file differs from the one read"_s;
    if (!error.isEmpty())
        m_allRan = false;
    const double target = targetSeconds(work, shape.entries, shape.columns);
    // Takes the times by value because it sorts them. The target, matches and error are captured,
    // so the row of a second click shares them with the first.
    const auto addRow = [&](const QString &name, QList<double> runTimes, qint64 rowPeak) {
        QJsonObject r;
        r[u"entries"_s] = double(shape.entries);
        r[u"columns"_s] = shape.columns;
        r[u"encoding"_s] = encoding;
        r[u"fileBytes"_s] = double(fileBytes);
        r[u"work"_s] = name;
        if (matches >= 0)
            r[u"matches"_s] = double(matches);
        if (!error.isEmpty())
            r[u"error"_s] = error;
        std::sort(runTimes.begin(), runTimes.end());
        // With an even number of runs this is the upper of the two middle times: 0.9, 1.1, 1.2 and
        // 1.4 give index 2, so 1.2.
        const double median = runTimes.isEmpty() ? -1 : runTimes[runTimes.size() / 2];
        r[u"runs"_s] = int(runTimes.size());
        r[u"seconds"_s] = median;
        r[u"minSeconds"_s] = runTimes.isEmpty() ? -1 : runTimes.first();
        r[u"maxSeconds"_s] = runTimes.isEmpty() ? -1 : runTimes.last();
        r[u"peakBytes"_s] = double(rowPeak);
        r[u"targetSeconds"_s] = target;
        // The verdicts are left out, not set to false, where there is nothing to judge; table()
        // tells the two apart with contains().
        if (target > 0 && median >= 0)
            r[u"timeHolds"_s] = median <= target;
        // With the ratio of 1.5, a file of 100 MB may add up to 150 MB, the limit included.
        if (rowPeak >= 0)
            r[u"memoryHolds"_s] = double(rowPeak) <= memoryTargetRatio * double(fileBytes);
        m_results.append(r);
    };
    addRow(workName(work), times, peak);
    if (!againTimes.isEmpty())
        addRow(workName(work) + u" again"_s, againTimes, againPeak);
}

QString Report::table() const {
    QString text;
    text += u"%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8\n"_s.arg(
        padded(u"table"_s, 34), padded(u"work"_s, 16), padded(u"median"_s, 9),
        padded(u"min-max"_s, 15), padded(u"target"_s, 7), padded(u"holds"_s, 5),
        padded(u"memory added"_s, 12), u"x file"_s);
    for (const QJsonValue &value : m_results) {
        const QJsonObject r = value.toObject();
        const QString shape =
            u"%1 x %2, %3, %4"_s.arg(qint64(r[u"entries"_s].toDouble()))
                .arg(r[u"columns"_s].toInt())
                .arg(megabytes(r[u"fileBytes"_s].toDouble()), r[u"encoding"_s].toString());
        if (r.contains(u"error"_s)) {
            // One arg call with all the texts fills the places in a single pass, so a "%1" inside
            // an error message is not taken for a place to fill.
            text += u"%1 | %2 | %3\n"_s.arg(padded(shape, 34), padded(r[u"work"_s].toString(), 16),
                                            r[u"error"_s].toString());
            continue;
        }
        const double peak = r[u"peakBytes"_s].toDouble();
        // "-" means there was no target or no time. Memory is mentioned only when it fails, so a
        // plain "yes" does not tell whether a peak was measured.
        QString holds =
            r.contains(u"timeHolds"_s) ? (r[u"timeHolds"_s].toBool() ? u"yes"_s : u"NO"_s) : u"-"_s;
        if (r.contains(u"memoryHolds"_s) && !r[u"memoryHolds"_s].toBool())
            holds += u" (memory NO)"_s;
        text += u"%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8\n"_s.arg(
            padded(shape, 34), padded(r[u"work"_s].toString(), 16),
            padded(seconds(r[u"seconds"_s].toDouble()), 9),
            padded(u"%1-%2"_s.arg(r[u"minSeconds"_s].toDouble(), 0, 'f', 3)
                       .arg(r[u"maxSeconds"_s].toDouble(), 0, 'f', 3),
                   15),
            padded(seconds(r[u"targetSeconds"_s].toDouble()), 7), padded(holds, 5),
            padded(megabytes(peak), 12),
            peak < 0 ? u"-"_s : u"%1"_s.arg(peak / r[u"fileBytes"_s].toDouble(), 0, 'f', 2));
    }
    return text;
}

// Compact output has no line breaks, which keeps the report on one line. Rows with an error are
// included along with the figures of their good runs, which table() does not print.
QByteArray Report::json() const {
    QJsonObject o;
    o[u"bench"_s] = u"velmora"_s;
    o[u"machine"_s] = m_machine;
    o[u"results"_s] = m_results;
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace velmora::bench
