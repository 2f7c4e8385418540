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

using namespace Qt::StringLiterals;

namespace velmora {

namespace {

// When a read or save runs, the copy waits this long before it looks again.
constexpr int busyRetryMs = 1000;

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
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &RecoveryCopy::startWrite);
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
    if (m_writer.joinable())
        m_writer.join();
    // The snapshot copies the references only; the texts stay shared.
    auto snapshot = std::make_shared<Table>(m_model.table().snapshot());
    m_dirty = false;
    m_writing = true;
    m_removeAfterWrite = false;
    m_sinceWrite.start();
    const QString tablePath = m_tablePath;
    const QString originPath = this->originPath();
    const QString origin = m_origin;
    try {
        m_writer = std::thread([this, snapshot, tablePath, originPath, origin] {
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
