#pragma once

// What the round-trip fuzz targets share: how a broken property stops the run, and
// the check that two tables have the same columns and as many entries.

#include "table/table.h"

#include <cstdio>
#include <cstdlib>

[[noreturn]] inline void fail(const char *what, qsizetype row = -1, qsizetype field = -1) {
    std::fprintf(stderr, "round trip broken: %s (entry %lld, field %lld)\n", what,
                 static_cast<long long>(row), static_cast<long long>(field));
    std::abort();
}

inline void sameColumnsAndCount(const velmora::Table &first, const velmora::Table &second) {
    if (second.columnCount() != first.columnCount())
        fail("column count");
    for (int c = 0; c < first.columnCount(); ++c) {
        if (second.columnTitle(c) != first.columnTitle(c))
            fail("column title", -1, c);
    }
    if (second.entryCount() != first.entryCount())
        fail("entry count");
}
