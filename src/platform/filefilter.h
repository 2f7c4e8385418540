#pragma once

#include <QStringList>
#include <QStringView>

namespace velmora {

// Turns a classic file-dialog filter ("label|pattern|label|pattern|", patterns
// separated by ";") into Qt name filters in the same order, such as
// "Velmora Data tables (*.vmd)". "*.*" becomes "*", because on Linux "*.*" would
// miss every file without a dot. A label that already ends with its patterns in
// brackets is not given them a second time.
QStringList qtNameFilters(QStringView classicFilter);

} // namespace velmora
