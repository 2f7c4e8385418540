#pragma once

#include "settings/hiddenfields.h"
#include "settings/settings.h"
#include "table/tableview.h"

#include <QWidget>

namespace velmora {

// The window state as stored: 0 normal, 1 minimised, 2 maximised.
int windowStateCode(Qt::WindowStates states);

// Applies the settings read at start-up, in their order. A value that cannot be
// used leaves its target as it was, except "Gridlines", which is then off.
void applySettings(const Settings &settings, QWidget &window, TableView &listView,
                   HiddenFields &fields);

// The settings as the window holds them now, to be written at shutdown.
Settings currentSettings(const QWidget &window, const TableView &listView,
                         const HiddenFields &fields);

} // namespace velmora
