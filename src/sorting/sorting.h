#pragma once

#include "table/table.h"
#include "table/tablemodel.h"

#include "support/workstop.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace velmora {

// The new order of the entries when the table is sorted by `column` (0 = first):
// entry i of the result is old entry result[i], ready for Table::reorder. The
// column's type decides how texts compare:
// - Text: locale-aware and case-insensitive, digit by digit ("10" before "9");
// - Number and Date: texts that read as no number or date first, then by value.
// A text the entry does not hold counts as empty. Equal keys keep their order, in
// either direction. Throws WorkStopped once `stop` asks.
EntryOrder sortPermutation(const Table &table, int column, bool descending,
                           const WorkStop &stop = {});

// What a sort by `column` found: whether it finished (it fails short of memory), and
// the new order made ready to put in, none when the table is in that order already.
struct SortOutcome {
    bool finished = false;
    std::optional<TableModel::PreparedOrder> change;
};

// Sorts and prepares the new order. Only reads the table, so runs on any thread. Not
// finished where `stop` asked it to stop.
SortOutcome sortOutcome(const Table &table, int column, bool descending, const WorkStop &stop = {});

} // namespace velmora
