#pragma once

#include "table.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace velmora {

// The Qt model over the one table. Every change to the table goes through here so
// that views, the status counts and the dialogs see it at once.
class TableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit TableModel(QObject *parent = nullptr);

    const Table &table() const { return m_table; }

    // Runs `change` on the table as one reset of the model (file reads, bulk work).
    void resetWith(const std::function<void(Table &)> &change);

    void addColumn(const QString &title);
    void setColumnTitle(int column, const QString &title);
    void setColumnWidth(int column, int width);
    void setColumnType(int column, ColumnType type);
    void removeColumn(int column);

    qsizetype addEntry(const QStringList &fields);
    void setFields(qsizetype row, const QStringList &fields);
    void setText(qsizetype row, int field, const QString &text);
    void removeEntry(qsizetype row);
    void removeAllEntries();

    // Puts the entries in a new order (entry i becomes old entry order[i]) as one
    // layout change; selections follow their entries.
    void reorder(const std::vector<qsizetype> &order);

    // The same in steps, so that a large table is reordered off the thread of the
    // window: that thread asks for watchedRows (the entries selections and the current
    // cell point at), another makes the prepared order from them, and the first then
    // applies it at once.
    struct PreparedOrder {
        std::vector<qsizetype> order; // entry i becomes old entry order[i]
        Table::Reordered rows;
        std::vector<qsizetype> watched; // ascending
        std::vector<qsizetype> watchedPlaces;
    };
    std::vector<qsizetype> watchedRows() const;
    static PreparedOrder prepareOrder(const Table &table, std::vector<qsizetype> order,
                                      std::vector<qsizetype> watched);
    // Afterwards prepared.order still tells what moved where.
    void applyOrder(PreparedOrder &prepared);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The number of columns or entries may have changed.
    void countsChanged();

private:
    Table m_table;
};

} // namespace velmora
