// Any language name and any language-file bytes, then a lookup of one key. The
// file's path never leaves the languages folder, the text is at most 255
// characters, a lookup gives the same text twice, and a key the file does not
// mention gives its built-in English text.
//
// Input: the language name and a key (each ended by a backslash not followed by
// another), then the file's bytes. A key that is a number picks one of the known
// keys by its position.
#include "settings/profilefile.h"
#include "settings/stringkeys.h"
#include "settings/stringtable.h"
#include "table/textencoding.h"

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
#include <iterator>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> base;
QString languagesFolder;

[[noreturn]] void fail(const char *what, const QString &detail) {
    std::fprintf(stderr, "string table broken: %s: %s\n", what, detail.toUtf8().constData());
    std::abort();
}

QString keyFor(const std::string &bytes) {
    bool isNumber = false;
    const unsigned position =
        QString::fromLatin1(bytes.data(), qsizetype(bytes.size())).toUInt(&isNumber);
    if (isNumber)
        return velmora::stringKeys[position % std::size(velmora::stringKeys)].key.toString();
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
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
    base = std::make_unique<QTemporaryDir>(scratchTemplate());
    if (!base->isValid() || !QDir(base->path()).mkdir(QStringLiteral("Languages")))
        std::abort();
    languagesFolder = QDir(base->path()).filePath(QStringLiteral("Languages"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::string languageBytes = provider.ConsumeRandomLengthString(64);
    const std::string keyBytes = provider.ConsumeRandomLengthString(64);
    const std::string content = provider.ConsumeRemainingBytesAsString();
    const QString language =
        QString::fromUtf8(languageBytes.data(), qsizetype(languageBytes.size()));
    const QString key = keyFor(keyBytes);

    const velmora::StringTable table(languagesFolder, language);
    const QString path = table.languageFilePath();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(languagesFolder))
            fail("language file outside the languages folder", path);
    }

    // Only the file this input wrote is ever there to be read.
    const QDir folder(languagesFolder);
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(folder.filePath(name));
    bool haveFile = false;
    if (!path.isEmpty()) {
        QFile file(path);
        haveFile = file.open(QIODevice::WriteOnly) &&
                   file.write(content.data(), qint64(content.size())) == qint64(content.size());
    }

    const QString text = table.text(key);
    if (text.size() > velmora::profilefile::maxValueLength)
        fail("text longer than 255 characters", text);
    if (table.text(key) != text)
        fail("two lookups differ", key);

    // A file that cannot name the key, in any case and either encoding, leaves the
    // built-in text.
    const QString english = velmora::StringTable::englishDefault(key).value_or(QString());
    const QString name = key.trimmed();
    const QByteArray bytes = QByteArray::fromStdString(content);
    const bool mentionsKey =
        haveFile &&
        (name.isEmpty() ||
         velmora::textencoding::decodeWindows1252(bytes).contains(name, Qt::CaseInsensitive) ||
         QString::fromUtf8(bytes).contains(name, Qt::CaseInsensitive));
    if (!mentionsKey && text != english)
        fail("a key the file does not hold did not give its English text",
             key + QStringLiteral(" -> ") + text);
    return 0;
}
