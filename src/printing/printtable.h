#pragma once

#include "platform/prompts.h"
#include "table/tableview.h"

namespace velmora {

// Prints the table of the view on the default printer as a ruled list, without a
// dialog. Without a printer, or on a printer error, says so once and offers to
// save the same pages as a PDF file.
void Imprimir_ListView(TableView &listView, Prompts &prompts);

} // namespace velmora
