// Any bytes read as a delimited text (CSV). Writing that table and reading the bytes
// back must give the same titles and the same fields of every entry, and a second
// write must repeat the first byte for byte: a file Velmora wrote reads back as it
// was. Tight limits decide only whether the bytes are read, never what is read.
#include "roundtrip.h"
#include "table/csvfile.h"
#include "table/textencoding.h"

#include <QByteArray>

#include <cstdint>

using velmora::FileResult;
using velmora::Table;
namespace csvfile = velmora::csvfile;

namespace {

void sameTable(const Table &first, const Table &second) {
    sameColumnsAndCount(first, second);
    for (qsizetype r = 0; r < first.entryCount(); ++r) {
        for (int c = 0; c < first.columnCount(); ++c) {
            if (second.text(r, c) != first.text(r, c))
                fail("field text", r, c);
        }
        if (first.fieldCount(r) > first.columnCount())
            fail("an entry holds more fields than there are columns", r);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    // A file of no text, or of a mark alone, is refused before it is parsed.
    if (input.isEmpty() || input == velmora::textencoding::utf8Bom)
        return 0;
    Table first;
    const FileResult notes = csvfile::parse(input, first);
    if (!notes)
        fail("a read without limits was refused");
    if ((notes.problem == velmora::DelimitedProblem::None) != (notes.problemLine == 0))
        fail("a fault without its line, or a line without a fault");
    if (first.columnCount() < 1)
        fail("no column");
    if (first.entryCount() > 0 && !input.contains('\n') && !input.contains('\r'))
        fail("entries from a single line");

    const QByteArray written = csvfile::toBytes(first);
    Table second;
    const FileResult again = csvfile::parse(written, second);
    sameTable(first, second);
    if (again.problem != velmora::DelimitedProblem::None || again.blanked)
        fail("a written file read with a fault");
    if (csvfile::toBytes(second) != written)
        fail("a second write differs from the first");

    const velmora::tablefile::ParseLimits tight{
        .memoryBytes = 4 * qint64(size) + 200, .lineBytes = 24, .columns = 3};
    Table limited;
    const FileResult limitedNotes = csvfile::parse(input, limited, tight);
    if (!limitedNotes) {
        if (limited.entryCount() != 0 || limited.columnCount() != 0)
            fail("a refused read left a table");
        return 0;
    }
    sameTable(first, limited);
    return 0;
}
