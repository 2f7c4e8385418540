#pragma once

#include "platform/prompts.h"
#include "platform/registry.h"
#include "platform/shell.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace velmora {

// Where the system-information tool is looked for: the two registry places of
// Windows, or the PATH, for systems that have no registry.
enum class SysInfoLookup { Registry, SearchPath };

namespace sysinfo {
// Registry place 1 holds the tool's full path; place 2 the folder that holds it.
inline constexpr QStringView pathKey = u"SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
inline constexpr QStringView pathValue = u"PATH";
inline constexpr QStringView folderKey = u"SOFTWARE\\Microsoft\\Shared Tools Location";
inline constexpr QStringView folderValue = u"MSINFO";
inline constexpr QStringView programFile = u"\\MSINFO32.EXE";

// System-information programs tried on the PATH, first found first.
inline constexpr std::array<QStringView, 3> searchPathPrograms = {u"hardinfo", u"kinfocenter",
                                                                  u"gnome-system-monitor"};

// The lookup this system uses.
SysInfoLookup nativeLookup();
} // namespace sysinfo

// The program to start for system information. An empty program means the place
// that was found gives nothing usable, so starting it fails.
struct SysInfoCommand {
    QString program;
    QStringList arguments;
};

// Decides what to start, or nothing when no tool is found. In the registry, a
// value found at place 1 is used as it stands, even when it is no usable path.
std::optional<SysInfoCommand> findSysInfo(SysInfoLookup lookup, const Registry &registry,
                                          const Shell &shell);

// Starts the system-information tool; when there is none, or it cannot be started,
// shows the fixed message that it is unavailable.
void startSystemInformation(const Registry &registry, Shell &shell, Prompts &prompts,
                            SysInfoLookup lookup = sysinfo::nativeLookup());

} // namespace velmora
