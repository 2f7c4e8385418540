#include "tableio.h"

#include "settings/fixedtexts.h"
#include "tablefile.h"

namespace velmora {

namespace {

FileResult reported(const FileResult &result, Prompts &prompts) {
    if (!result)
        prompts.messageBox(result.error, msgbox::failure, fixedtexts::programTitle.toString());
    return result;
}

} // namespace

FileResult Importar_ListView(TableView &listView, const QString &path, Prompts &prompts) {
    FileResult result;
    listView.tableModel()->resetWith([&](Table &table) { result = tablefile::read(path, table); });
    return reported(result, prompts);
}

FileResult Exportar_ListView(TableView &listView, const QString &path, Prompts &prompts) {
    return reported(tablefile::save(listView.tableModel()->table(), path), prompts);
}

} // namespace velmora
