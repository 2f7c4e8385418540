#pragma once

#include <QString>

namespace velmora {

// The registry roots the program reads from.
enum class RegistryRoot { LocalMachine };

// One value read from the registry: whether it was found and its text. A value
// that is not a string is found but carries no text.
struct RegistryValue {
    bool found = false;
    QString text;
};

// Read-only access to the system registry, behind an interface so tests can give
// their own answers.
class Registry {
public:
    virtual ~Registry() = default;
    virtual RegistryValue keyValue(RegistryRoot root, const QString &keyName,
                                   const QString &valueName) const = 0;
};

// The system's registry through Qt's native settings format; on systems without
// one, every value is absent.
class SystemRegistry final : public Registry {
public:
    // Values longer than this many characters are not read, like an overflowing buffer.
    static constexpr qsizetype maxValueLength = 1023;

    RegistryValue keyValue(RegistryRoot root, const QString &keyName,
                           const QString &valueName) const override;
};

} // namespace velmora
