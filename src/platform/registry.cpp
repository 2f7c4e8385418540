/*
 * Looks up one string value under a registry root on Windows and reports every value as absent
 * elsewhere. Nothing is kept between calls, so each lookup opens the key afresh.
 */
#include "registry.h"

#ifdef Q_OS_WIN
#include <QSettings>
#include <QVariant>
#endif

using namespace Qt::StringLiterals;

namespace velmora {

#ifdef Q_OS_WIN

namespace {

QString rootPath(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::LocalMachine:
        return u"HKEY_LOCAL_MACHINE"_s;
    }
    return QString();
}

} // namespace

RegistryValue SystemRegistry::keyValue(RegistryRoot root, const QString &keyName,
                                       const QString &valueName) const {
    const QSettings key(rootPath(root) + u'\\' + keyName, QSettings::NativeFormat);
    if (key.status() != QSettings::NoError || !key.contains(valueName))
        return {};
    const QVariant value = key.value(valueName);
    if (value.typeId() != QMetaType::QString)
        return {true, QString()};
    const QString text = value.toString();
    // A text of 1023 characters is returned whole; one of 1024 counts as not found rather than
    // being cut short.
    if (text.size() > maxValueLength)
        return {};
    return {true, text};
}

#else

RegistryValue SystemRegistry::keyValue(RegistryRoot, const QString &, const QString &) const {
    return {};
}

#endif

} // namespace velmora
