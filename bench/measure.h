#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace velmora {
class Table;
}

namespace velmora::bench {

// One piece of work the bench times, each in a fresh process of its own.
enum class Work {
    Open,          // read the file into a table
    SortText,      // sort by the name column (locale-aware, case-insensitive)
    SortNumber,    // sort by a Number column
    Save,          // write the table back to a file as the program does: safely, synced to disk
    Write,         // write the same bytes to a plain file and leave them in the page cache,
                   // as the other tools do
    OpenWindow,    // open the file in the main window, up to the first paint of the table
    UndoDeleteAll, // undo and redo of Delete all entries: the slower of the two
    UndoSort,      // undo and redo of a sort by the name column: the slower of the two
    RecoveryStall, // the longest the event loop waits while a recovery copy is written
    // Sorts of a table of the sort kinds (TableShape::sortKinds), by its columns:
    SortUnique,    // mostly unique Windows-1252 texts
    SortForeign,   // texts of other scripts, mostly unique
    SortMoment,    // a Date column of dates and times as en_US writes them
    SortDay,       // a Date column of dates as en_US writes them
    SortLong,      // long texts sharing long starts
    SortInteger,   // the number column of a freshly read table: the first sort SortTwice repeats
    SortTwice,     // the number column, after a sort by the unique texts
    SortTwiceText, // the unique texts, after a sort by the dates
    SaveSorted,    // a save as the program does, after a sort by the unique texts
    SortCancel,    // the longest from a Cancel in a sort of the long texts to the sort's end
    // In the main window, a click on the title of such a column (typed as for its sort),
    // to the end of the repaint in the new order; then a second click, which reverses it:
    ClickUnique,
    ClickForeign,
    ClickMoment,
    ClickDay,
    ClickLong,
    // Finding in every column of the generated table, as the find bar does:
    FindPlain,    // a plain text, case counting ("Lyon")
    FindCaseless, // the same without regard to case ("LYON")
    FindAccented, // a text beyond ASCII without regard to case ("zÜrich")
    FindRegex,    // a regular expression ("^Mal.ga$")
    Filter,       // the plain text's matches made the model's filter
    ReplaceAll,   // every "Lyon" replaced, as one undo step
    // The same table as a CSV file (commas, CR LF, the encoding of the table file),
    // made beside it on first use:
    CsvOpen, // read the CSV file into a table
    CsvSave, // save that table back as CSV, as the program does
    // In the main window, once the table shows with its first entry selected:
    SortStall, // the longest the event loop waits while a click sorts by the name column
    OpenStall, // the longest the event loop waits while Open table reads the file
    SaveStall, // the longest the event loop waits while Save as writes the shown table
    // Several entries at once, in the model of a shown table view:
    Copy,          // the clipboard forms (text and HTML) of 100,000 entries, every tenth
    Paste,         // those 100,000 entries' text parsed and put in after the first, one step
    DeleteEntries, // those 100,000 entries deleted as one step: the slowest of do, undo, redo
};

QString workName(Work work);
// The CSV form of the table file `file`, beside it.
QString csvCopy(const QString &file);
bool workFromName(const QString &name, Work &work);

// Ticks every millisecond on this thread, as input events would arrive, and keeps the
// longest gap between two ticks (and up to now): how long the window would not answer.
class GapWatch {
public:
    GapWatch();
    double longestSeconds() const;

private:
    QTimer m_tick;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

struct Measurement {
    double seconds = -1;
    qint64 peakBytes = -1;      // peak resident memory above the program with an empty table
    qsizetype entries = 0;      // entries in the table, as a check
    bool identical = true;      // for a save: the written file equals the one read
    qsizetype matches = -1;     // for a find: the entries that match, to set beside grep -c
    double againSeconds = -1;   // for a click on a title: the second click on it,
    qint64 againPeakBytes = -1; // and the peak over both (peakBytes: the first's)
    QString error;              // empty when the work ran
};

// The column of the sort kinds that a sort or a click on a title reads, and whether the
// work types it Date first.
int sortKindColumn(Work work);
bool sortsAsDates(Work work);

// Sorts the table by `column`, ascending, as the sorts the bench times do.
void sortBy(Table &table, int column);

// Runs `work` on `file` in this process and measures it. Sorting needs the table read
// first; that read is not timed. The CSV works use csvCopy(file).
Measurement measure(Work work, const QString &file);
// Opens `file` in the main window, from the command to the first paint of the table;
// needs a QApplication.
Measurement measureWindow(const QString &file);
// Opens `file` in the main window, then clicks the first column's title while a timer
// ticks every millisecond, as input would arrive: the longest gap between ticks.
Measurement measureSortStall(const QString &file);
// Opens `file` in the main window, types the column of `click` as its sort does, then
// clicks that column's title twice: each time to the end of the repaint that follows.
Measurement measureClickSort(Work click, const QString &file);
// Opens `file` in the main window while a timer ticks every millisecond: the longest
// gap between ticks up to the first paint of the table.
Measurement measureOpenStall(const QString &file);
// Opens `file` in the main window, then saves it under another name while a timer
// ticks every millisecond: the longest gap between ticks up to the end of the save.
Measurement measureSaveStall(const QString &file);

// Resident memory of this process, now and at its peak, in bytes (-1 where the system
// does not tell); and a reset of the peak to what is resident now.
qint64 residentBytes();
qint64 peakResidentBytes();
void resetPeakResident();

QByteArray toJson(const Measurement &m);
Measurement fromJson(const QByteArray &json);

} // namespace velmora::bench
