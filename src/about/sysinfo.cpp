/*
 * Picks the program that shows system information, from the registry or the PATH through the
 * interfaces passed in, and starts it, with one message for every way this can fail.
 */
#include "sysinfo.h"

#include "settings/fixedtexts.h"

namespace velmora {

SysInfoLookup sysinfo::nativeLookup() {
#ifdef Q_OS_WIN
    return SysInfoLookup::Registry;
#else
    return SysInfoLookup::SearchPath;
#endif
}

std::optional<SysInfoCommand> findSysInfo(SysInfoLookup lookup, const Registry &registry,
                                          const Shell &shell) {
    if (lookup == SysInfoLookup::SearchPath) {
        for (QStringView name : sysinfo::searchPathPrograms) {
            const QString path = shell.findExecutable(name.toString());
            if (!path.isEmpty())
                return SysInfoCommand{path, {}};
        }
        return std::nullopt;
    }

    const RegistryValue fullPath = registry.keyValue(
        RegistryRoot::LocalMachine, sysinfo::pathKey.toString(), sysinfo::pathValue.toString());
    // Place 1 wins as soon as its value exists: an empty or stale text is still returned, and
    // place 2 is then not read.
    if (fullPath.found)
        return SysInfoCommand{fullPath.text, {}};
    const RegistryValue folder = registry.keyValue(
        RegistryRoot::LocalMachine, sysinfo::folderKey.toString(), sysinfo::folderValue.toString());
    if (folder.found && !folder.text.isEmpty()) {
        // programFile begins with a backslash, so a folder of C:\Tools gives
        // C:\Tools\MSINFO32.EXE; only an existing file counts here.
        const QString program = folder.text + sysinfo::programFile.toString();
        if (shell.fileExists(program))
            return SysInfoCommand{program, {}};
    }
    return std::nullopt;
}

void startSystemInformation(const Registry &registry, Shell &shell, Prompts &prompts,
                            SysInfoLookup lookup) {
    const std::optional<SysInfoCommand> command = findSysInfo(lookup, registry, shell);
    // An empty program, which place 1 can yield, is stopped before the shell is asked to start it.
    if (command && !command->program.isEmpty() &&
        shell.startDetached(command->program, command->arguments))
        return;
    prompts.messageBox(fixedtexts::sysInfoUnavailable.toString(), msgbox::okOnly,
                       fixedtexts::programTitle.toString());
}

} // namespace velmora
