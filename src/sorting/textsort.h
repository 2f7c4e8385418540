#pragma once

#include "equalruns.h"

#include "table/table.h"

#include "support/workstop.h"

#include <QtGlobal>

#include <vector>

namespace velmora {

// The order of the entries by the texts of `column` as textCollator() in the current
// locale orders them, equal texts keeping their order in either direction: entry i of
// the result is old entry result[i]. The same order as a stable sort that compares
// every pair with the collator, found much faster: each entry gets a short key of
// collation weights read straight from its bytes, the keys are sorted on two
// threads, and only texts whose keys tie or stop short go to the collator. With
// `same`, also where the order's equal texts are. Throws WorkStopped once `stop` asks.
EntryOrder textSortPermutation(const Table &table, int column, bool descending,
                               const WorkStop &stop = {}, EqualRuns *same = nullptr);

} // namespace velmora
