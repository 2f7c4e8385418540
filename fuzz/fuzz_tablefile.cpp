// Any bytes read as a table file. Writing that table and reading the bytes back
// must give the same titles and the same shown fields of every entry, and a second
// write must repeat the first byte for byte: a save never changes a table. Tight
// limits decide only whether the bytes are read, never what is read from them.
#include "roundtrip.h"
#include "table/tablefile.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstdint>

using velmora::Table;
namespace tablefile = velmora::tablefile;

namespace {

// The first `count` fields of an entry, empty where it holds fewer.
QStringList shownFields(const Table &table, qsizetype row, int count) {
    QStringList fields = table.fields(row);
    if (fields.size() != table.fieldCount(row))
        fail("fields() and fieldCount() disagree", row);
    fields.resize(std::max<qsizetype>(count, fields.size()));
    return fields.first(count);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    Table first;
    tablefile::parse(input, first);

    const QByteArray written = tablefile::toBytes(first);
    Table second;
    tablefile::parse(written, second);

    sameColumnsAndCount(first, second);
    // Every written line holds the shown fields, each followed by a TAB.
    const int shown = std::max(first.columnCount(), 1);
    for (qsizetype r = 0; r < first.entryCount(); ++r) {
        const QStringList before = shownFields(first, r, shown);
        const QStringList after = shownFields(second, r, shown);
        for (int f = 0; f < shown; ++f) {
            if (after[f] != before[f])
                fail("field text", r, f);
        }
        if (second.fieldCount(r) != shown + 1 || !second.rawField(r, shown).isEmpty())
            fail("written line is not its fields each followed by a TAB", r);
    }

    if (tablefile::toBytes(second) != written)
        fail("a second write differs from the first");

    const tablefile::ParseLimits tight{
        .memoryBytes = 4 * qint64(size) + 200, .lineBytes = 24, .columns = 3};
    Table limited;
    if (!tablefile::parse(input, limited, tight)) {
        if (limited.entryCount() != 0 || limited.columnCount() != 0)
            fail("a refused read left a table");
        return 0;
    }
    if (limited.columnCount() != first.columnCount() || limited.entryCount() != first.entryCount())
        fail("a read within the limits differs");
    for (qsizetype r = 0; r < first.entryCount(); ++r) {
        if (limited.rawLine(r) != first.rawLine(r))
            fail("a read within the limits differs", r);
        if (limited.rawLine(r).size() > tight.lineBytes)
            fail("an entry past the line limit", r);
    }
    return 0;
}
