#pragma once

#include "table/table.h"

#include <memory>

class QMenu;
class QWidget;

namespace velmora {

class TableModel;
class TableView;

// The context menu of a column title: how the column sorts when its title is
// clicked, as Text (the default), Number or Date. The type lives in memory only.
// Each action carries its ColumnType (as int) in its data.
std::unique_ptr<QMenu> columnTypeMenu(TableModel &model, int column, QWidget *parent = nullptr);

// Opens that menu on a right click on a column title of `view`. Called once.
void installColumnTypeMenu(TableView &view);

} // namespace velmora
