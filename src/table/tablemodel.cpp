#include "tablemodel.h"

#include "commands/editentrycommand.h"
#include "commands/tablecommand.h"

namespace velmora {

namespace {

// Memory the history may hold beyond the table: past it, older steps go.
constexpr qint64 historyBudgetBytes = qint64(1) << 30;

} // namespace

TableModel::TableModel(QObject *parent)
    : QAbstractTableModel(parent), m_history(new QUndoStack(this)) {
    m_history->setUndoLimit(historySteps);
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

void TableModel::push(TableCommand *step) {
    qint64 held = 0;
    for (int i = 0; i < m_history->index(); ++i)
        held += static_cast<const TableCommand *>(m_history->command(i))->heldBytes();
    // The stack cannot drop its oldest steps one by one; past the budget the steps
    // before this one go together. The table itself is never touched.
    if (held > 0 && held + step->heldBytes() > historyBudgetBytes) {
        // Clearing marks the table clean; it is not, unless it was.
        const bool clean = m_history->isClean();
        m_history->clear();
        if (!clean)
            m_history->resetClean();
    }
    m_history->push(step);
}

void TableModel::insertColumn(int at, const Column &column) {
    beginInsertColumns(QModelIndex(), at, at);
    m_table.insertColumn(at, column);
    endInsertColumns();
}

void TableModel::eraseColumn(int column) {
    beginRemoveColumns(QModelIndex(), column, column);
    m_table.eraseColumn(column);
    endRemoveColumns();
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

Table::Entries TableModel::removeColumn(int column) {
    beginRemoveColumns(QModelIndex(), column, column);
    Table::Entries before = m_table.removeColumn(column);
    endRemoveColumns();
    return before;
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

void TableModel::setEntryRef(qsizetype row, Table::EntryRef ref) {
    m_table.setEntryRef(row, ref);
    Q_EMIT dataChanged(index(int(row), 0), index(int(row), std::max(0, columnCount() - 1)));
}

void TableModel::insertEntryRef(qsizetype row, Table::EntryRef ref) {
    beginInsertRows(QModelIndex(), int(row), int(row));
    m_table.insertEntryRef(row, ref);
    endInsertRows();
}

void TableModel::swapEntries(Table::Entries &entries) {
    beginResetModel();
    Table::Entries current = m_table.takeEntries();
    m_table.putEntries(std::move(entries));
    entries = std::move(current);
    endResetModel();
}

Table::Order TableModel::reorder(const std::vector<qsizetype> &order) {
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    if (!before.isEmpty()) {
        std::vector<qsizetype> newPlace(order.size());
        for (size_t i = 0; i < order.size(); ++i)
            newPlace[size_t(order[i])] = qsizetype(i);
        after.reserve(before.size());
        for (const QModelIndex &old : before)
            after.append(index(int(newPlace[size_t(old.row())]), old.column()));
    }
    Table::Order previous = m_table.reorder(order);
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return previous;
}

void TableModel::swapOrder(Table::Order &order) {
    beginResetModel();
    m_table.swapOrder(order);
    endResetModel();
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
    const qsizetype row = index.row();
    const int field = index.column();
    const QString text = Table::storableText(value.toString());
    if (m_table.text(row, field) == text)
        return true; // an edit that changed nothing is no step
    QStringList fields = m_table.fields(row);
    while (fields.size() <= field)
        fields.append(QString());
    fields[field] = text;
    push(new EditEntryCommand(*this, row, fields));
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
