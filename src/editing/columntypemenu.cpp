/*
 * Offers the sort types of a column in a menu opened from its title. A right click is translated
 * into a column, a new menu is built with the current type checked, and choosing another type
 * pushes a command on the model.
 */
#include "columntypemenu.h"

#include "table/commands/columntypecommand.h"
#include "table/tableview.h"

#include <QActionGroup>
#include <QHeaderView>
#include <QMenu>

namespace velmora {

namespace {

struct TypeChoice {
    ColumnType type;
    QStringView text;
};

// Not part of the string table: the same in every language.
constexpr TypeChoice typeChoices[] = {
    {ColumnType::Text, u"Sort as text"},
    {ColumnType::Number, u"Sort as number"},
    {ColumnType::Date, u"Sort as date"},
};

} // namespace

std::unique_ptr<QMenu> columnTypeMenu(TableModel &model, int column, QWidget *parent) {
    auto menu = std::make_unique<QMenu>(parent);
    // The menu is the group's parent and deletes it; the group keeps a single action checked.
    auto *group = new QActionGroup(menu.get());
    group->setExclusive(true);
    const ColumnType current = model.table().columnType(column);
    for (const TypeChoice &choice : typeChoices) {
        QAction *action = menu->addAction(choice.text.toString());
        action->setCheckable(true);
        action->setChecked(choice.type == current);
        action->setData(int(choice.type));
        group->addAction(action);
        // The action fires after this function has returned, so type and column are captured by
        // value. The model is captured by reference and must outlive the menu.
        const ColumnType type = choice.type;
        QObject::connect(action, &QAction::triggered, menu.get(), [&model, column, type] {
            // Choosing the type already set, or a column number the table no longer has, pushes
            // nothing.
            if (column < model.table().columnCount() && model.table().columnType(column) != type)
                model.push(new ColumnTypeCommand(model, column, type));
        });
    }
    return menu;
}

void installColumnTypeMenu(TableView &view) {
    QHeaderView *header = view.horizontalHeader();
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(header, &QWidget::customContextMenuRequested, &view,
                     [&view, header](const QPoint &pos) {
                         TableModel *model = view.tableModel();
                         // Gives -1 for a click beyond the last title, where no menu opens.
                         const int column = header->logicalIndexAt(pos);
                         if (!model || column < 0 || column >= model->table().columnCount())
                             return;
                         const std::unique_ptr<QMenu> menu = columnTypeMenu(*model, column, &view);
                         // exec returns once the menu has closed, so the menu can be deleted right
                         // after.
                         menu->exec(header->viewport()->mapToGlobal(pos));
                     });
}

} // namespace velmora
