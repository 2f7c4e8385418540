#pragma once

#include <QString>
#include <QStringList>

namespace velmora {

// What starting a helper program needs of the operating system, behind an
// interface so tests can answer it.
class Shell {
public:
    virtual ~Shell() = default;
    // The full path of a program found on the PATH, or the empty text.
    virtual QString findExecutable(const QString &name) const = 0;
    virtual bool fileExists(const QString &path) const = 0;
    // Starts a program on its own with an argument list, through no shell; the
    // caller does not wait for it. Returns false when it could not be started.
    virtual bool startDetached(const QString &program, const QStringList &arguments) = 0;
};

class SystemShell final : public Shell {
public:
    QString findExecutable(const QString &name) const override;
    bool fileExists(const QString &path) const override;
    bool startDetached(const QString &program, const QStringList &arguments) override;
};

} // namespace velmora
