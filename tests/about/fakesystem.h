/*
 * Answers registry and shell calls from tables a test fills in beforehand, so no lookup or start
 * reaches the real machine. The registry fake notes the names looked up and the shell fake the
 * starts that worked, both in call order.
 */
#pragma once

#include "platform/registry.h"
#include "platform/shell.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Registry answers by "key|value name"; a name not listed is absent.
class FakeRegistry : public velmora::Registry {
public:
    QHash<QString, velmora::RegistryValue> values;
    mutable QStringList asked;

    velmora::RegistryValue keyValue(velmora::RegistryRoot root, const QString &keyName,
                                    const QString &valueName) const override {
        // Other roots get a default value and leave no entry in `asked`.
        if (root != velmora::RegistryRoot::LocalMachine)
            return {};
        const QString name = keyName + u'|' + valueName;
        asked.append(name);
        return values.value(name);
    }
};

// PATH answers by program name, files that exist, and whether starting works.
class FakeShell : public velmora::Shell {
public:
    QHash<QString, QString> onPath;
    QSet<QString> files;
    bool startWorks = true;
    struct Start {
        QString program;
        QStringList arguments;
    };
    QList<Start> started;

    // A name not listed gives an empty string, which startDetached() refuses.
    QString findExecutable(const QString &name) const override { return onPath.value(name); }
    bool fileExists(const QString &path) const override { return files.contains(path); }
    bool startDetached(const QString &program, const QStringList &arguments) override {
        // Refused before recording, so `started` holds successful starts only.
        if (!startWorks || program.isEmpty())
            return false;
        started.append({program, arguments});
        return true;
    }
};
