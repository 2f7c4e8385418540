// Any bytes as a profile file, then one key written. A key that is a usable name
// reads back what was written; a refused key leaves the file as it was; a key
// that was not written reads the same before and after.
//
// Input: key, value and a second key, each ended by a backslash not followed by
// another (a doubled backslash stands for one), then the file's bytes; no bytes
// left means that there is no file.
#include "settings/profilefile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> folder;

[[noreturn]] void fail(const char *what, const QString &expected, const QString &got) {
    std::fprintf(stderr, "profile file broken: %s\n  expected: %s\n  got:      %s\n", what,
                 expected.toUtf8().constData(), got.toUtf8().constData());
    std::abort();
}

bool isBlank(QChar c) {
    return c == u' ' || (c.unicode() >= 0x09 && c.unicode() <= 0x0D);
}
bool isLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

QString trimmedBlanks(QString text) {
    while (!text.isEmpty() && isBlank(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

// A name that reads back as itself from a key=value line.
bool usableKey(const QString &key) {
    const QString name = trimmedBlanks(key);
    return !name.isEmpty() && !name.contains(u'=') && !name.startsWith(u'[') &&
           !name.contains(u'\r') && !name.contains(u'\n');
}

// What reading gives for a written value: leading blanks dropped, the value ends at
// a line break, trailing blanks and controls go, a matching pair of quotes goes,
// and at most 255 characters are returned (never half a surrogate pair).
QString readBack(const QString &value) {
    QString v = value;
    while (!v.isEmpty() && isBlank(v.front()))
        v.remove(0, 1);
    for (qsizetype i = 0; i < v.size(); ++i) {
        if (isLineBreak(v[i])) {
            v.truncate(i);
            break;
        }
    }
    v = trimmedBlanks(v);
    if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
        v = v.sliced(1, v.size() - 2);
    if (v.size() > velmora::profilefile::maxValueLength) {
        qsizetype keep = velmora::profilefile::maxValueLength;
        if (v[keep - 1].isHighSurrogate())
            --keep;
        v.truncate(keep);
    }
    return v;
}

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Files in memory where the system has such a folder: every input writes and
// replaces files, and a save waits for the disk.
QString scratchTemplate() {
    const QString memory = QStringLiteral("/dev/shm");
    const QString folder = QFileInfo(memory).isWritable() ? memory : QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("velmora-fuzz-XXXXXX"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    // Names with a NUL make Qt warn on every input; the checks say what matters.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    folder = std::make_unique<QTemporaryDir>(scratchTemplate());
    if (!folder->isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string keyBytes = provider.ConsumeRandomLengthString(128);
    const std::string valueBytes = provider.ConsumeRandomLengthString(512);
    const std::string otherBytes = provider.ConsumeRandomLengthString(128);
    const std::string content = provider.ConsumeRemainingBytesAsString();
    const QString key = QString::fromUtf8(keyBytes.data(), qsizetype(keyBytes.size()));
    const QString value = QString::fromUtf8(valueBytes.data(), qsizetype(valueBytes.size()));
    const QString other = QString::fromUtf8(otherBytes.data(), qsizetype(otherBytes.size()));

    const QString path = folder->filePath(QStringLiteral("config.ini"));
    QFile::remove(path);
    if (!content.empty()) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(content.data(), qint64(content.size())) != qint64(content.size()))
            std::abort();
    }

    const QString unset = QStringLiteral("\x01unset");
    const QString otherBefore = velmora::profilefile::readData(path, other, unset);
    const QByteArray before = fileBytes(path);
    const bool written = velmora::profilefile::writeData(path, key, value);

    if (usableKey(key)) {
        if (!written)
            fail("a usable key was not written", key, QString());
        const QString got = velmora::profilefile::readData(path, key, unset);
        if (got != readBack(value))
            fail("value read back", readBack(value), got);
    } else if (!written && fileBytes(path) != before) {
        fail("a refused write changed the file", QString(), key);
    }

    const bool sameName =
        trimmedBlanks(other).compare(trimmedBlanks(key), Qt::CaseInsensitive) == 0;
    if (!sameName) {
        const QString otherAfter = velmora::profilefile::readData(path, other, unset);
        if (otherAfter != otherBefore)
            fail("another key changed", otherBefore, otherAfter);
    }
    return 0;
}
