#pragma once

#include "table/table.h"

#include <vector>

class QPagedPaintDevice;

namespace velmora {

// Paints the table as a ruled list onto a printer or a PDF writer, in the device's
// default font, starting new pages as the rows reach the bottom. Returns false
// when the device cannot be painted on or fails while painting.
// Only the pages of the device's page ranges are painted, when it has any; `shown`,
// when given, lists the entries to print (a filter's).
bool paintTablePages(const Table &table, QPagedPaintDevice &device,
                     const std::vector<qsizetype> *shown = nullptr);

// How many pages the table takes on the device, as paintTablePages lays them out.
qsizetype tablePageCount(const Table &table, QPagedPaintDevice &device,
                         const std::vector<qsizetype> *shown = nullptr);

} // namespace velmora
