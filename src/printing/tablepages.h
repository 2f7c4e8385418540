#pragma once

#include "table/table.h"

class QPagedPaintDevice;

namespace velmora {

// Paints the table as a ruled list onto a printer or a PDF writer, in the device's
// default font, starting new pages as the rows reach the bottom. Returns false
// when the device cannot be painted on or fails while painting.
bool paintTablePages(const Table &table, QPagedPaintDevice &device);

} // namespace velmora
