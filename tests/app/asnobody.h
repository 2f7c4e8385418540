#pragma once

// Permission bits do not stop root, and the tests run as root in CI. A case that
// needs them to hold runs its own data row again in a child process of the same
// test program, switched to the user "nobody" before it starts.

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <grp.h>
#include <unistd.h>

namespace asnobody {

inline constexpr uid_t nobodyId = 65534;
inline constexpr int cannotSwitch = 97;

inline bool needed() {
    return ::geteuid() == 0;
}

// Runs the current test function and data row as nobody and passes, fails or skips
// as the child did. The child builds its own files, so they belong to nobody.
inline void runCurrentRow() {
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobodyId) != 0 || ::setuid(nobodyId) != 0)
            ::_exit(cannotSwitch);
    });
    child.start(QCoreApplication::applicationFilePath(), {function + u':' + row});
    if (!child.waitForStarted(30000))
        QSKIP("cannot start this test program as user nobody");
    QVERIFY2(child.waitForFinished(300000), "the case did not finish as user nobody");
    const QString output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == cannotSwitch)
        QSKIP("cannot switch to user nobody here");
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
             qPrintable(output));
    const QString reported = QStringLiteral("::") + function + u'(' + row + u')';
    if (output.contains(QStringLiteral("SKIP   : ")) && output.contains(reported))
        QSKIP(qPrintable(QStringLiteral("as user nobody: ") + output));
    QVERIFY2(output.contains(QStringLiteral("PASS   : ")) && output.contains(reported),
             qPrintable(output));
}

} // namespace asnobody
