// velmora-bench: generates deterministic tables and times open, sort and save on them,
// each measurement in a fresh process so that its time and memory stand alone.
//
//   velmora-bench [--entries 1000000,10000000] [--columns 10] [--runs 3] [--dir DIR]
//                 [--encoding windows-1252|utf-8] [--work open,save,...] [--keep]
//                 [--sort-kinds]
//   velmora-bench --job FILE --sort-column N [--date | --number] --out FILE
//
// Each figure is the median of the runs, from the start of the work to its end (for
// open-window: from the open command to the end of the first paint of the table), and
// the peak resident memory above that of the same process with an empty table.
// A job reads, sorts and saves one file as the program does, untimed: bench/compare
// times its whole process against other tools doing the same.

#include "measure.h"
#include "report.h"
#include "tablegenerator.h"

#include "table/csvfile.h"
#include "table/table.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace Qt::StringLiterals;
using namespace velmora;
using namespace velmora::bench;

namespace {

QTextStream &out() {
    static QTextStream stream(stdout);
    return stream;
}

QString encodingName(TextEncoding encoding) {
    return encoding == TextEncoding::Windows1252 ? u"windows-1252"_s : u"utf-8"_s;
}

// Makes the table file unless one of that shape is already there.
bool ensureTable(const benchdata::TableShape &shape, const QString &path) {
    const QString stamp = path + u".shape"_s;
    const QByteArray expected = QByteArray::number(shape.entries) + ' ' +
                                QByteArray::number(shape.columns) + ' ' +
                                encodingName(shape.encoding).toLatin1() + ' ' +
                                QByteArray::number(shape.seed) + (shape.sortKinds ? " kinds" : "");
    QFile stampFile(stamp);
    if (QFileInfo::exists(path) && stampFile.open(QIODevice::ReadOnly) &&
        stampFile.readAll() == expected)
        return true;
    stampFile.close();
    out() << "Generating " << QDir::toNativeSeparators(path) << " ..." << Qt::endl;
    QFile::remove(csvCopy(path)); // made again from the new table when asked for
    QElapsedTimer timer;
    timer.start();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !benchdata::writeTable(shape, file) || !file.commit())
        return false;
    if (!stampFile.open(QIODevice::WriteOnly) || stampFile.write(expected) != expected.size())
        return false;
    out() << "  " << QFileInfo(path).size() << " bytes in " << timer.elapsed() / 1000.0 << " s"
          << Qt::endl;
    return true;
}

// Reads the file once so that every measurement finds it in the page cache.
void warmCache(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return;
    QByteArray piece(8 << 20, Qt::Uninitialized);
    while (file.read(piece.data(), piece.size()) > 0) {
    }
}

// Work measured with the table shown, on the offscreen platform.
bool needsWindow(Work work) {
    return work == Work::OpenWindow || work == Work::UndoDeleteAll || work == Work::UndoSort ||
           work == Work::RecoveryStall || work == Work::SortStall || work == Work::OpenStall ||
           work == Work::SaveStall || work == Work::Copy || work == Work::Paste ||
           work == Work::DeleteEntries || (work >= Work::ClickUnique && work <= Work::ClickLong);
}

// The text sorts are locale-aware: every sort here runs in one fixed locale.
void useSortLocale() {
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

Measurement runChild(Work work, const QString &path) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (needsWindow(work)) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        child.setProcessEnvironment(env);
    }
    child.start(QCoreApplication::applicationFilePath(), {u"--child"_s, workName(work), path});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit) {
        Measurement failed;
        failed.error = u"the measuring process failed"_s;
        return failed;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    return fromJson(lines.isEmpty() ? QByteArray() : lines.last());
}

int childMain(const QStringList &args) {
    Work work;
    if (args.size() != 2 || !workFromName(args[0], work)) {
        std::fputs("usage: velmora-bench --child WORK FILE\n", stderr);
        return 2;
    }
    useSortLocale();
    const Measurement m = work == Work::OpenWindow  ? measureWindow(args[1])
                          : work == Work::SortStall ? measureSortStall(args[1])
                          : work == Work::OpenStall ? measureOpenStall(args[1])
                          : work == Work::SaveStall ? measureSaveStall(args[1])
                          : needsWindow(work)       ? measureClickSort(work, args[1])
                                                    : measure(work, args[1]);
    std::fputs(toJson(m).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

// Reads `file`, sorts it by `column` (typed `type` first unless that is Text) and
// saves it to `target`, as the program does; 0 when all went well.
int jobMain(const QString &file, int column, ColumnType type, const QString &target) {
    useSortLocale();
    Table table;
    FileResult done = readTableFile(file, table);
    if (done && (column < 0 || column >= table.columnCount()))
        done = FileResult::failure(u"%1 has no column %2"_s.arg(file).arg(column));
    if (done) {
        if (type != ColumnType::Text)
            table.setColumnType(column, type);
        sortBy(table, column);
        done = saveTableFile(table, target);
    }
    if (!done) {
        std::fprintf(stderr, "%s\n", qPrintable(done.error));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && std::strcmp(argv[1], "--child") == 0) {
        QStringList args;
        for (int i = 2; i < argc; ++i)
            args << QString::fromLocal8Bit(argv[i]);
        Work work = Work::Open;
        workFromName(args.value(0), work);
        if (needsWindow(work)) {
            QApplication app(argc, argv);
            return childMain(args);
        }
        QCoreApplication app(argc, argv);
        return childMain(args);
    }

    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Times open, sort and save of generated tables, each in a fresh process."_s);
    parser.addHelpOption();
    const QCommandLineOption entriesOption(u"entries"_s, u"Table sizes, comma-separated."_s,
                                           u"list"_s, u"1000000"_s);
    const QCommandLineOption columnsOption(u"columns"_s, u"Columns per table."_s, u"n"_s, u"10"_s);
    const QCommandLineOption runsOption(u"runs"_s, u"Runs per measurement; the median counts."_s,
                                        u"n"_s, u"3"_s);
    const QCommandLineOption dirOption(u"dir"_s, u"Folder for the generated files."_s, u"folder"_s,
                                       QDir::tempPath());
    const QCommandLineOption encodingOption(
        u"encoding"_s, u"windows-1252 (as the program saves new tables) or utf-8."_s, u"name"_s,
        u"windows-1252"_s);
    const QCommandLineOption workOption(
        u"work"_s,
        u"Work to time: open, open-window, sort-text, sort-number, save, write, undo-delete-all, "
        u"undo-sort, recovery-stall, find-plain, find-caseless, find-accented, find-regex, "
        u"filter, replace-all, csv-open, csv-save, sort-stall, open-stall, save-stall, copy, "
        u"paste, delete-entries; "
        u"with --sort-kinds also sort-unique, sort-foreign, sort-moment, sort-day, sort-long, "
        u"sort-integer, sort-twice, sort-twice-text, save-sorted, sort-cancel, and in the "
        u"window click-unique, click-foreign, click-moment, click-day, click-long."_s,
        u"list"_s, u"open,open-window,sort-text,sort-number,save,write"_s);
    const QCommandLineOption keepOption(u"keep"_s, u"Keep the generated files."_s);
    const QCommandLineOption kindsOption(
        u"sort-kinds"_s, u"Columns of the kinds the sorts sort-unique to sort-twice use "
                         u"(UTF-8): unique texts, other scripts, dates and times, dates, "
                         u"long texts, numbers."_s);
    const QCommandLineOption jobOption(
        u"job"_s,
        u"Instead of timing: read the file, sort it by --sort-column and save it to --out, "
        u"as the program does."_s,
        u"file"_s);
    const QCommandLineOption sortColumnOption(
        u"sort-column"_s, u"For --job: the column to sort by, from 0."_s, u"n"_s);
    const QCommandLineOption dateOption(u"date"_s, u"For --job: sort the column as dates."_s);
    const QCommandLineOption numberOption(u"number"_s, u"For --job: sort the column as numbers."_s);
    const QCommandLineOption outOption(u"out"_s, u"For --job: the file to save to."_s, u"file"_s);
    // Memory a process frees stays at hand for a moment, then goes back to the host of
    // a virtual machine, and its next first touch is dearer: back to back, each
    // measuring process finds what the last one freed.
    const QCommandLineOption settleOption(
        u"settle"_s, u"Seconds to wait before each measuring process, as a person's open would."_s,
        u"seconds"_s, u"0"_s);
    parser.addOptions({entriesOption, columnsOption, runsOption, dirOption, encodingOption,
                       workOption, keepOption, kindsOption, jobOption, sortColumnOption, dateOption,
                       numberOption, outOption, settleOption});
    parser.process(app);

    if (parser.isSet(jobOption)) {
        bool columnOk = false;
        const int column = parser.value(sortColumnOption).toInt(&columnOk);
        if (!columnOk || parser.value(outOption).isEmpty() ||
            (parser.isSet(dateOption) && parser.isSet(numberOption))) {
            std::fputs("usage: velmora-bench --job FILE --sort-column N [--date | --number] "
                       "--out FILE\n",
                       stderr);
            return 2;
        }
        const ColumnType type = parser.isSet(dateOption)     ? ColumnType::Date
                                : parser.isSet(numberOption) ? ColumnType::Number
                                                             : ColumnType::Text;
        return jobMain(parser.value(jobOption), column, type, parser.value(outOption));
    }

    QList<Work> works;
    for (const QString &name : parser.value(workOption).split(u',', Qt::SkipEmptyParts)) {
        Work work;
        if (!workFromName(name.trimmed(), work)) {
            std::fprintf(stderr, "unknown work: %s\n", qPrintable(name));
            return 2;
        }
        works << work;
    }
    const int runs = std::max(1, parser.value(runsOption).toInt());
    const double settle = std::max(0.0, parser.value(settleOption).toDouble());
    Report report(machineDescription());

    for (const QString &size : parser.value(entriesOption).split(u',', Qt::SkipEmptyParts)) {
        benchdata::TableShape shape;
        shape.entries = size.trimmed().toLongLong();
        shape.columns = parser.value(columnsOption).toInt();
        shape.encoding = parser.value(encodingOption) == u"utf-8"_s ? TextEncoding::Utf8
                                                                    : TextEncoding::Windows1252;
        shape.sortKinds = parser.isSet(kindsOption);
        if (shape.sortKinds)
            shape.encoding = TextEncoding::Utf8;
        if (shape.entries <= 0 || shape.columns <= 0) {
            std::fprintf(stderr, "bad size: %s\n", qPrintable(size));
            return 2;
        }
        const QString path = QDir(parser.value(dirOption))
                                 .filePath(u"velmora-bench-%1x%2-%3%4.vmd"_s.arg(shape.entries)
                                               .arg(shape.columns)
                                               .arg(encodingName(shape.encoding))
                                               .arg(shape.sortKinds ? u"-kinds"_s : QString()));
        if (!ensureTable(shape, path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        const qint64 fileBytes = QFileInfo(path).size();
        for (Work work : works) {
            QList<Measurement> samples;
            for (int run = 0; run < runs; ++run) {
                warmCache(path);
                warmCache(csvCopy(path));
                std::this_thread::sleep_for(std::chrono::duration<double>(settle));
                samples << runChild(work, path);
                if (!samples.last().error.isEmpty())
                    break;
            }
            report.add(shape, encodingName(shape.encoding), fileBytes, work, samples);
        }
        if (!parser.isSet(keepOption)) {
            QFile::remove(path);
            QFile::remove(path + u".shape"_s);
            QFile::remove(csvCopy(path));
        }
    }
    out() << report.table() << Qt::endl;
    out() << report.json() << Qt::endl;
    return report.allRan() ? 0 : 1;
}
