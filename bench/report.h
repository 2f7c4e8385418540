#pragma once

#include "measure.h"
#include "tablegenerator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace velmora::bench {

// The machine the figures come from: processor, cores, memory, system, Qt, compiler.
QJsonObject machineDescription();

// The target time for a piece of work on a table of that size, or a negative number
// where there is none.
double targetSeconds(Work work, qsizetype entries, int columns);
// Memory a table may add, as a multiple of its file's size.
constexpr double memoryTargetRatio = 1.5;

// Collects the measurements and prints them as a table and as one JSON line.
class Report {
public:
    explicit Report(QJsonObject machine) : m_machine(std::move(machine)) {}

    void add(const benchdata::TableShape &shape, const QString &encoding, qint64 fileBytes,
             Work work, const QList<Measurement> &samples);
    QString table() const;
    QByteArray json() const;
    bool allRan() const { return m_allRan; }

private:
    QJsonObject m_machine;
    QJsonArray m_results;
    bool m_allRan = true;
};

} // namespace velmora::bench
