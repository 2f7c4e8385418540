#pragma once

#include "fileresult.h"
#include "platform/prompts.h"
#include "tableview.h"

#include <QString>

namespace velmora {

// Reads the table file at `path` into the view's table, replacing it; the view's
// colours, grid lines, font and sort settings stay. A failure keeps what was read
// before it and is shown in one message box.
FileResult Importar_ListView(TableView &listView, const QString &path, Prompts &prompts);

// Writes the view's table, in its displayed order, to `path`. A failure is shown in
// one message box; the table is unchanged.
FileResult Exportar_ListView(TableView &listView, const QString &path, Prompts &prompts);

} // namespace velmora
