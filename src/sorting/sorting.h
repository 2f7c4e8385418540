#pragma once

#include "equalruns.h"

#include "table/table.h"
#include "table/tablemodel.h"

#include "support/workstop.h"

#include <QString>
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

// What a sort of a column goes by: the column, its type and the collation in use.
struct SortKey {
    int column = -1;
    ColumnType type = ColumnType::Text;
    QString collation;
    friend bool operator==(const SortKey &, const SortKey &) = default;
};
SortKey sortKeyOf(const Table &table, int column);

// The order a sort left a table in, while the table has not changed since (at the
// model's change count `change`): what it sorted by, which way, and where its equal
// entries are.
struct SortedOrder {
    quint64 change = 0;
    SortKey key;
    bool descending = false;
    EqualRuns same;
    // Whether a sort by `by`, the `other` way, of the table at change count `now` is
    // this order turned around (see reversedOutcome).
    bool turnsInto(const SortKey &by, bool other, quint64 now) const {
        return change == now && key == by && descending != other;
    }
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
