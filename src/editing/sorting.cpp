#include "sorting.h"

#include "sortkeys.h"

#include <QCollator>

#include <algorithm>
#include <numeric>
#include <optional>

namespace velmora {

namespace {

std::vector<qsizetype> identity(qsizetype count) {
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    return order;
}

template <typename Less>
void stableSort(std::vector<qsizetype> &order, bool descending, Less less) {
    if (descending)
        std::stable_sort(order.begin(), order.end(),
                         [&](qsizetype a, qsizetype b) { return less(b, a); });
    else
        std::stable_sort(order.begin(), order.end(), less);
}

std::vector<qsizetype> byText(const Table &table, int column, bool descending) {
    const qsizetype count = table.entryCount();
    std::vector<QString> texts;
    texts.reserve(size_t(count));
    for (qsizetype row = 0; row < count; ++row)
        texts.push_back(table.text(row, column));

    QCollator collator; // the user's locale
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);

    std::vector<qsizetype> order = identity(count);
    stableSort(order, descending, [&](qsizetype a, qsizetype b) {
        return collator.compare(texts[size_t(a)], texts[size_t(b)]) < 0;
    });
    return order;
}

// Number and Date columns: texts that read as no value come first, then by value.
std::vector<qsizetype> byValue(const Table &table, int column, bool descending, ColumnType type) {
    const qsizetype count = table.entryCount();
    const sortkeys::DateReader dates;
    const QLocale locale;
    std::vector<std::optional<double>> keys;
    keys.reserve(size_t(count));
    for (qsizetype row = 0; row < count; ++row) {
        const QString text = table.text(row, column);
        keys.push_back(type == ColumnType::Number ? sortkeys::numberValue(text, locale)
                                                  : dates.value(text));
    }

    std::vector<qsizetype> order = identity(count);
    stableSort(order, descending, [&](qsizetype a, qsizetype b) {
        const std::optional<double> &ka = keys[size_t(a)];
        const std::optional<double> &kb = keys[size_t(b)];
        if (!kb)
            return false;
        return !ka || *ka < *kb;
    });
    return order;
}

} // namespace

std::vector<qsizetype> sortPermutation(const Table &table, int column, bool descending) {
    if (column < 0 || column >= table.columnCount())
        return identity(table.entryCount());
    switch (table.columnType(column)) {
    case ColumnType::Number:
    case ColumnType::Date:
        return byValue(table, column, descending, table.columnType(column));
    case ColumnType::Text:
        break;
    }
    return byText(table, column, descending);
}

} // namespace velmora
