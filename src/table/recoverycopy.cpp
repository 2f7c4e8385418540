#include "recoverycopy.h"

#include "tablefile.h"
#include "tablemodel.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <system_error>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// When a read or save runs, the copy waits this long before it looks again.
constexpr int busyRetryMs = 1000;
#ifdef Q_OS_LINUX
constexpr int lowPriority = 10; // a nice value
#endif
// References copied between two turns of the event loop: 1.5 MB, a few milliseconds
// even where every new page costs a fault.
constexpr qsizetype sliceEntries = qsizetype(1) << 17;

const QString tableSuffix = u".vmd"_s;
const QString originSuffix = u".origin"_s;
const QString lockSuffix = u".lock"_s;

QString base(const QString &folder, const QString &name) {
    return QDir(folder).filePath(name);
}

bool writeOrigin(const QString &path, const QString &origin) {
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(origin.toUtf8()) >= 0 && file.commit();
}

} // namespace

RecoveryCopy::RecoveryCopy(TableModel &model, const QString &folder, QObject *parent)
    : QObject(parent), m_model(model), m_folder(folder),
      m_tablePath(base(folder, QString::number(QCoreApplication::applicationPid()))),
      m_lock(m_tablePath + lockSuffix) {
    QDir().mkpath(folder);
    // Only a program that is gone loses its lock: never by age.
    m_lock.setStaleLockTime(0);
    m_lock.tryLock(0);
    m_tablePath += tableSuffix;
    // The locks of programs that ended without a copy to leave (killed while the
    // table was unchanged) go; taking one and letting it go removes it.
    for (const QString &file : QDir(folder).entryList({u"*"_s + lockSuffix}, QDir::Files)) {
        const QString stem = base(folder, file).chopped(lockSuffix.size());
        if (QFile::exists(stem + tableSuffix) || stem + tableSuffix == m_tablePath)
            continue;
        QLockFile ended(stem + lockSuffix);
        ended.setStaleLockTime(0);
        if (ended.tryLock(0))
            ended.unlock();
    }
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryCopy::startWrite);
    // Any change while a snapshot is made in slices starts it again.
    const auto changed = [this] { m_tableChanged = true; };
    connect(&model, &QAbstractItemModel::modelReset, this, changed);
    connect(&model, &QAbstractItemModel::rowsInserted, this, changed);
    connect(&model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(&model, &QAbstractItemModel::columnsInserted, this, changed);
    connect(&model, &QAbstractItemModel::columnsRemoved, this, changed);
    connect(&model, &QAbstractItemModel::dataChanged, this, changed);
    connect(&model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(&model, &QAbstractItemModel::headerDataChanged, this, changed);
}

RecoveryCopy::~RecoveryCopy() {
    if (m_writer.joinable())
        m_writer.join();
    if (m_removeAfterWrite)
        removeOwnCopy();
}

QString RecoveryCopy::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(u"recovery"_s);
}

QString RecoveryCopy::originPath() const {
    return m_tablePath.chopped(tableSuffix.size()) + originSuffix;
}

void RecoveryCopy::setOrigin(const QString &path) {
    m_origin = path;
}

void RecoveryCopy::noteChange() {
    m_dirty = true;
    m_removeAfterWrite = false;
    schedule();
}

void RecoveryCopy::settle() {
    m_dirty = !m_model.history().isClean();
    m_timer.stop();
    if (m_writing)
        m_removeAfterWrite = true;
    else
        removeOwnCopy();
    schedule();
}

void RecoveryCopy::schedule() {
    if (!m_dirty || m_writing || m_timer.isActive())
        return;
    const qint64 since = m_sinceWrite.isValid() ? m_sinceWrite.elapsed() : m_intervalMs;
    m_timer.start(int(std::max<qint64>(0, m_intervalMs - since)));
}

void RecoveryCopy::startWrite() {
    if (!m_dirty || m_writing)
        return;
    if (tablefile::fileWorkRunning()) {
        m_timer.start(std::min(busyRetryMs, m_intervalMs));
        return;
    }
    m_writing = true;
    m_removeAfterWrite = false;
    m_snapshot.reset();
    copySlice();
}

void RecoveryCopy::copySlice() {
    if (!m_snapshot || m_tableChanged) {
        m_snapshot = std::make_shared<Table>();
        m_tableChanged = false;
        m_dirty = false;
    }
    const Table &table = m_model.table();
    if (!table.copyReferences(*m_snapshot, sliceEntries)) {
        QTimer::singleShot(0, this, &RecoveryCopy::copySlice);
        return;
    }
    table.finishSnapshot(*m_snapshot);
    if (tablefile::fileWorkRunning()) {
        // A save began meanwhile (its progress dialog lets events through): later.
        m_snapshot.reset();
        m_writing = false;
        m_dirty = true;
        m_timer.start(std::min(busyRetryMs, m_intervalMs));
        return;
    }
    if (m_writer.joinable())
        m_writer.join();
    m_sinceWrite.start();
    const QString tablePath = m_tablePath;
    const QString originPath = this->originPath();
    const QString origin = m_origin;
    // The snapshot shares the texts; the worker owns it from here and frees it.
    std::shared_ptr<Table> snapshot = std::move(m_snapshot);
    try {
        m_writer = std::thread([this, snapshot, tablePath, originPath, origin] {
#ifdef Q_OS_LINUX
            // Below the window's thread, with the save's own threads, which inherit it:
            // on a busy machine input comes first.
            setpriority(PRIO_PROCESS, pid_t(syscall(SYS_gettid)), lowPriority);
#endif
            const bool ok =
                writeOrigin(originPath, origin) && tablefile::save(*snapshot, tablePath);
            QMetaObject::invokeMethod(
                this, [this, ok] { finishWrite(ok); }, Qt::QueuedConnection);
        });
    } catch (const std::system_error &) {
        // No thread to be had: try again later rather than hold up the window.
        m_writing = false;
        m_dirty = true;
        schedule();
    }
}

void RecoveryCopy::finishWrite(bool ok) {
    if (m_writer.joinable())
        m_writer.join();
    m_writing = false;
    if (m_removeAfterWrite) {
        removeOwnCopy();
        m_removeAfterWrite = false;
    } else if (!ok) {
        m_dirty = true;
    }
    Q_EMIT written(ok);
    schedule();
}

void RecoveryCopy::removeOwnCopy() {
    QFile::remove(m_tablePath);
    QFile::remove(originPath());
}

std::optional<RecoveryCopy::LeftBehind> RecoveryCopy::findLeftBehind() const {
    static const QRegularExpression name(u"^[0-9]+\\.vmd$"_s);
    const QStringList copies =
        QDir(m_folder).entryList({u"*"_s + tableSuffix}, QDir::Files, QDir::Time);
    for (const QString &file : copies) {
        const QString path = base(m_folder, file);
        if (!name.match(file).hasMatch() || path == m_tablePath)
            continue;
        const QString stem = path.chopped(tableSuffix.size());
        auto lock = std::make_shared<QLockFile>(stem + lockSuffix);
        lock->setStaleLockTime(0);
        // A program that still runs holds its lock; the copy is its own.
        if (!lock->tryLock(0))
            continue;
        QFile origin(stem + originSuffix);
        const QString belongsTo =
            origin.open(QIODevice::ReadOnly) ? QString::fromUtf8(origin.readAll()) : QString();
        return LeftBehind{path, belongsTo, lock};
    }
    return std::nullopt;
}

void RecoveryCopy::adopt(const LeftBehind &copy) {
    removeOwnCopy();
    const QString stem = copy.table.chopped(tableSuffix.size());
    QFile::rename(copy.table, m_tablePath);
    QFile::remove(stem + originSuffix);
    setOrigin(copy.origin);
    writeOrigin(originPath(), copy.origin);
    copy.lock->unlock();
}

void RecoveryCopy::discard(const LeftBehind &copy) {
    QFile::remove(copy.table);
    QFile::remove(copy.table.chopped(tableSuffix.size()) + originSuffix);
    copy.lock->unlock();
}

QString RecoveryCopy::keepAside(const LeftBehind &copy) {
    const QString stamp = QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString aside = copy.table + u".unreadable-"_s + stamp;
    for (int n = 2; QFile::exists(aside); ++n)
        aside = copy.table + u".unreadable-"_s + stamp + u'-' + QString::number(n);
    QFile::rename(copy.table, aside);
    // The path it belongs to goes with it, under the same new name.
    const QString stem = copy.table.chopped(tableSuffix.size());
    QFile::rename(stem + originSuffix, aside + originSuffix);
    copy.lock->unlock();
    return aside;
}

} // namespace velmora
