#include "printlayout.h"

#include <cmath>
#include <limits>

namespace velmora {

namespace {

qint16 toInt16(float value) {
    if (std::isnan(value))
        return 0;
    // Rounds to nearest in the default mode, which sends halves to the even integer.
    const float rounded = std::nearbyint(value);
    if (rounded >= float(std::numeric_limits<qint16>::max()))
        return std::numeric_limits<qint16>::max();
    if (rounded <= float(std::numeric_limits<qint16>::min()))
        return std::numeric_limits<qint16>::min();
    return qint16(rounded);
}

qint16 addInt16(qint16 a, qint16 b) {
    return toInt16(float(int(a) + int(b)));
}

} // namespace

std::vector<qint16> columnPositions(std::span<const float> widths, float printableWidth) {
    float total = 0.0f;
    for (float w : widths)
        total += w;
    std::vector<qint16> x(widths.size(), 0);
    if (total == 0.0f)
        return x;
    qint16 edge = 0;
    for (size_t i = 0; i < widths.size(); ++i) {
        x[i] = edge;
        const float printed = printableWidth * widths[i] / total;
        edge = addInt16(edge, toInt16(printed));
    }
    return x;
}

PrintPlan::PrintPlan(const Table &table, float printableWidth, int linesPerPage,
                     const std::vector<qsizetype> *shown)
    : m_table(table), m_shown(shown), m_linesPerPage(qMax(1, linesPerPage)) {
    std::vector<float> widths;
    widths.reserve(size_t(table.columnCount()));
    for (int c = 0; c < table.columnCount(); ++c)
        widths.push_back(float(table.columnWidth(c)));
    m_columnX = columnPositions(widths, printableWidth);
}

// The closing rule lies at the foot of the empty line after the last entry; when
// that line would begin a page of its own, at the foot of the last entry instead,
// so that no page holds only the rule.
qsizetype PrintPlan::closingRuleLine() const {
    const qsizetype emptyLine = entryCount() + 3;
    return emptyLine % m_linesPerPage == 0 ? emptyLine : emptyLine + 1;
}

qsizetype PrintPlan::entryCount() const {
    return m_shown ? qsizetype(m_shown->size()) : m_table.entryCount();
}

qsizetype PrintPlan::pageCount() const {
    return (closingRuleLine() - 1) / m_linesPerPage + 1;
}

void PrintPlan::forEach(const std::function<void(const PrintItem &)> &sink) const {
    qsizetype page = 0;
    PrintItem item;
    auto toPage = [&](qsizetype target) {
        while (page < target) {
            ++page;
            sink(PrintItem{PrintItem::Kind::NewPage, 0, 0, QString()});
        }
    };
    // Line numbers count through the whole job; each item is placed on its page.
    auto text = [&](qsizetype line, qint16 x, const QString &value) {
        if (value.isEmpty())
            return;
        toPage(line / m_linesPerPage);
        item.kind = PrintItem::Kind::Text;
        item.line = int(line % m_linesPerPage);
        item.x = x;
        item.text = value;
        sink(item);
    };
    auto ruleAtTopOf = [&](qsizetype line) {
        // The top of a line is the foot of the line above it.
        toPage((line - 1) / m_linesPerPage);
        sink(PrintItem{PrintItem::Kind::Rule, int((line - 1) % m_linesPerPage) + 1, 0, QString()});
    };

    const int columns = m_table.columnCount();
    ruleAtTopOf(1);
    for (int c = 0; c < columns; ++c)
        text(1, m_columnX[size_t(c)], m_table.columnTitle(c));
    ruleAtTopOf(2);
    const qsizetype entries = entryCount();
    for (qsizetype at = 0; at < entries; ++at) {
        const qsizetype line = at + 3;
        const qsizetype row = m_shown ? (*m_shown)[size_t(at)] : at;
        text(line, 0, m_table.text(row, 0));
        for (int c = 1; c < columns; ++c)
            text(line, m_columnX[size_t(c)], m_table.text(row, c));
    }
    ruleAtTopOf(closingRuleLine());
}

} // namespace velmora
