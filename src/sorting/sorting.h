#pragma once

#include "equalruns.h"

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
// either direction. With `same`, also where the order's equal entries are. Throws
// WorkStopped once `stop` asks.
EntryOrder sortPermutation(const Table &table, int column, bool descending,
                           const WorkStop &stop = {}, EqualRuns *same = nullptr);

// What a sort by `column` found: whether it finished (it fails short of memory), the
// new order made ready to put in, none when the table is in that order already, and
// where the equal entries of that order are.
struct SortOutcome {
    bool finished = false;
    std::optional<TableModel::PreparedOrder> change;
    EqualRuns same;
};

// Sorts and prepares the new order, with the new places of the entries `kept` (see
// TableModel::keptEntries). Only reads the table, so runs on any thread. Not finished
// where `stop` asked it to stop.
SortOutcome sortOutcome(const Table &table, int column, bool descending, const WorkStop &stop = {},
                        const std::optional<std::vector<qsizetype>> &kept = {});
// The same for a sort the other way of a table that a sort left unchanged since, whose
// outcome's runs were `same`: those runs in reverse, each keeping its order, which is
// what that sort would give, without reading an entry. Not finished where `same` does
// not fit the table.
SortOutcome reversedOutcome(const Table &table, const EqualRuns &same, const WorkStop &stop = {},
                            const std::optional<std::vector<qsizetype>> &kept = {});

} // namespace velmora
