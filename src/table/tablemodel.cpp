#include "tablemodel.h"

#include <algorithm>

namespace velmora {

TableModel::TableModel(QObject *parent) : QAbstractTableModel(parent) {
    connect(this, &QAbstractItemModel::modelReset, this, &TableModel::countsChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &TableModel::countsChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TableModel::countsChanged);
    connect(this, &QAbstractItemModel::columnsInserted, this, &TableModel::countsChanged);
    connect(this, &QAbstractItemModel::columnsRemoved, this, &TableModel::countsChanged);
}

void TableModel::resetWith(const std::function<void(Table &)> &change) {
    beginResetModel();
    change(m_table);
    endResetModel();
}

void TableModel::addColumn(const QString &title) {
    const int at = m_table.columnCount();
    beginInsertColumns(QModelIndex(), at, at);
    m_table.addColumn(title);
    endInsertColumns();
}

void TableModel::setColumnTitle(int column, const QString &title) {
    m_table.setColumnTitle(column, title);
    Q_EMIT headerDataChanged(Qt::Horizontal, column, column);
}

void TableModel::setColumnWidth(int column, int width) {
    m_table.setColumnWidth(column, width);
}

void TableModel::setColumnType(int column, ColumnType type) {
    m_table.setColumnType(column, type);
}

void TableModel::removeColumn(int column) {
    beginRemoveColumns(QModelIndex(), column, column);
    m_table.removeColumn(column);
    endRemoveColumns();
}

qsizetype TableModel::addEntry(const QStringList &fields) {
    const int at = int(m_table.entryCount());
    beginInsertRows(QModelIndex(), at, at);
    const qsizetype row = m_table.addEntry(fields);
    endInsertRows();
    return row;
}

void TableModel::setFields(qsizetype row, const QStringList &fields) {
    m_table.setFields(row, fields);
    Q_EMIT dataChanged(index(int(row), 0), index(int(row), std::max(0, columnCount() - 1)));
}

void TableModel::setText(qsizetype row, int field, const QString &text) {
    m_table.setText(row, field, text);
    Q_EMIT dataChanged(index(int(row), field), index(int(row), field));
}

void TableModel::removeEntry(qsizetype row) {
    beginRemoveRows(QModelIndex(), int(row), int(row));
    m_table.removeEntry(row);
    endRemoveRows();
}

void TableModel::removeAllEntries() {
    beginResetModel();
    m_table.removeAllEntries();
    endResetModel();
}

namespace {

// The new places of `rows` (ascending) in `order`: one pass over the order, looking
// the rows up where they are few, else through the whole inverse.
std::vector<qsizetype> newPlaces(const std::vector<qsizetype> &order,
                                 const std::vector<qsizetype> &rows) {
    std::vector<qsizetype> places(rows.size(), -1);
    if (rows.empty())
        return places;
    constexpr size_t fewRows = 64;
    if (rows.size() > fewRows) {
        std::vector<qsizetype> inverse(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            inverse[size_t(order[i])] = qsizetype(i);
        for (size_t k = 0; k < rows.size(); ++k)
            places[k] = inverse[size_t(rows[k])];
        return places;
    }
    for (size_t i = 0; i < order.size(); ++i) {
        const auto at = std::lower_bound(rows.begin(), rows.end(), order[i]);
        if (at != rows.end() && *at == order[i])
            places[size_t(at - rows.begin())] = qsizetype(i);
    }
    return places;
}

std::vector<qsizetype> rowsOf(const QModelIndexList &indexes) {
    std::vector<qsizetype> rows;
    rows.reserve(size_t(indexes.size()));
    for (const QModelIndex &index : indexes)
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

} // namespace

void TableModel::reorder(const std::vector<qsizetype> &order) {
    PreparedOrder prepared = prepareOrder(m_table, order, watchedRows());
    applyOrder(prepared);
}

std::vector<qsizetype> TableModel::watchedRows() const {
    return rowsOf(persistentIndexList());
}

TableModel::PreparedOrder TableModel::prepareOrder(const Table &table, std::vector<qsizetype> order,
                                                   std::vector<qsizetype> watched) {
    PreparedOrder prepared;
    prepared.rows = table.inOrder(order);
    prepared.watchedPlaces = newPlaces(order, watched);
    prepared.watched = std::move(watched);
    prepared.order = std::move(order);
    return prepared;
}

void TableModel::applyOrder(PreparedOrder &prepared) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    // Views may have pointed at more entries since the order was prepared, or on
    // hearing of the change (a selection keeps every cell of its ranges): their
    // places take one more pass over the order.
    std::vector<qsizetype> missing;
    for (const qsizetype row : rowsOf(before)) {
        if (!std::binary_search(prepared.watched.begin(), prepared.watched.end(), row))
            missing.push_back(row);
    }
    const std::vector<qsizetype> missingPlaces = newPlaces(prepared.order, missing);
    const auto placeOf = [&](qsizetype row) {
        const auto known = std::lower_bound(prepared.watched.begin(), prepared.watched.end(), row);
        if (known != prepared.watched.end() && *known == row)
            return prepared.watchedPlaces[size_t(known - prepared.watched.begin())];
        const auto other = std::lower_bound(missing.begin(), missing.end(), row);
        return missingPlaces[size_t(other - missing.begin())];
    };
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &old : before)
        after.append(index(int(placeOf(old.row())), old.column()));
    m_table.adopt(std::move(prepared.rows));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int TableModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_table.entryCount());
}

int TableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_table.columnCount();
}

QVariant TableModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    QString text = m_table.text(index.row(), index.column());
    // A cell shows a few thousand characters at most; laying out millions (one long
    // line in a file) would stall every repaint for minutes.
    constexpr qsizetype shownLimit = 4096;
    if (role == Qt::DisplayRole && text.size() > shownLimit)
        text.truncate(text[shownLimit - 1].isHighSurrogate() ? shownLimit - 1 : shownLimit);
    return text;
}

bool TableModel::setData(const QModelIndex &index, const QVariant &value, int role) {
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    setText(index.row(), index.column(), value.toString());
    return true;
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= m_table.columnCount())
            return {};
        return m_table.columnTitle(section);
    }
    return section + 1;
}

Qt::ItemFlags TableModel::flags(const QModelIndex &index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

} // namespace velmora
