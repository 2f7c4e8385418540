#pragma once

#include "table/table.h"

#include <QtGlobal>

#include <vector>

namespace velmora {

// The new order of the entries when the table is sorted by `column` (0 = first):
// entry i of the result is old entry result[i], ready for Table::reorder. The
// column's type decides how texts compare:
// - Text: locale-aware and case-insensitive, digit by digit ("10" before "9");
// - Number and Date: texts that read as no number or date first, then by value.
// A text the entry does not hold counts as empty. Equal keys keep their order, in
// either direction.
std::vector<qsizetype> sortPermutation(const Table &table, int column, bool descending);

} // namespace velmora
