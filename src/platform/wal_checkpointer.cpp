#include "platform/wal_checkpointer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QtDebug>
#include <algorithm>
#include <chrono>

namespace lumavo {

namespace {

using Clock = std::chrono::steady_clock;

// The log is read and the file written under SQLite's own locks: a lock another connection holds for a
// moment is waited for here, off the writer's thread.
constexpr int kBusyTimeoutMs = 1000;

// True when the checkpoint folded every frame of the log back into the file.
bool checkpoint(const QSqlDatabase& db) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")) || !q.next())
        return false;
    // busy, frames in the log, frames folded back (both -1 when the file is not in WAL mode)
    const bool busy = q.value(0).toInt() != 0;
    const qint64 logged = q.value(1).toLongLong();
    const qint64 folded = q.value(2).toLongLong();
    return !busy && logged == folded;
}

} // namespace

WalCheckpointer::WalCheckpointer(const QString& path, Timing timing)
    : m_timing(timing), m_thread([this, path] { run(path); }) {}

WalCheckpointer::~WalCheckpointer() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void WalCheckpointer::request() {
    {
        std::lock_guard lock(m_mutex);
        ++m_requestsAsked;
    }
    m_wake.notify_all();
}

bool WalCheckpointer::foldNow() {
    std::unique_lock lock(m_mutex);
    const quint64 ticket = ++m_urgentAsked;
    m_wake.notify_all();
    m_done.wait(lock, [&] { return m_urgentServed >= ticket || m_stopped; });
    return m_urgentServed >= ticket && m_progress.folded;
}

WalCheckpointer::Progress WalCheckpointer::progress() const {
    std::lock_guard lock(m_mutex);
    return m_progress;
}

WalCheckpointer::Progress WalCheckpointer::waitUntilServed(int maxMs) const {
    std::unique_lock lock(m_mutex);
    const quint64 ticket = m_requestsAsked;
    m_done.wait_for(lock, std::chrono::milliseconds(maxMs),
                    [&] { return m_requestsServed >= ticket || m_stopped; });
    return m_progress;
}

WalCheckpointer::Progress WalCheckpointer::waitForAttempts(quint64 attempts, int maxMs) const {
    std::unique_lock lock(m_mutex);
    m_done.wait_for(lock, std::chrono::milliseconds(maxMs),
                    [&] { return m_progress.attempts >= attempts || m_stopped; });
    return m_progress;
}

void WalCheckpointer::run(const QString& path) {
    const QString name =
        QStringLiteral("prefs-checkpoint-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
        // Without a connection of its own nothing is folded here; closing the writer's folds the log.
        if (!db.open())
            qWarning("preferences: no checkpoint connection: %s", qPrintable(db.lastError().text()));

        std::unique_lock lock(m_mutex);
        bool retrying = false;
        Clock::time_point retryAt;
        auto backoff = std::chrono::milliseconds(m_timing.firstRetryMs);
        while (!m_stopping) {
            const bool urgent = m_urgentAsked > m_urgentServed;
            const bool requested = m_requestsAsked > m_requestsServed;
            if (!urgent && !requested && !(retrying && Clock::now() >= retryAt)) {
                if (retrying)
                    m_wake.wait_until(lock, retryAt);
                else
                    m_wake.wait(lock);
                continue;
            }
            if (!urgent && requested && m_timing.settleMs > 0) {
                // A burst of writes is folded by one checkpoint: those of the next moment join this one.
                m_wake.wait_for(lock, std::chrono::milliseconds(m_timing.settleMs),
                                [&] { return m_stopping || m_urgentAsked > m_urgentServed; });
                if (m_stopping)
                    break;
            }
            const quint64 serving = m_urgentAsked;
            const quint64 servingRequests = m_requestsAsked;
            lock.unlock();
            const bool folded = db.isOpen() && checkpoint(db);
            lock.lock();
            ++m_progress.attempts;
            m_progress.folded = folded;
            m_urgentServed = serving;
            m_requestsServed = servingRequests;
            if (folded || !db.isOpen()) {
                retrying = false;
                backoff = std::chrono::milliseconds(m_timing.firstRetryMs);
            } else {
                // A reader on an older snapshot, or a lock of another program: later, less and less often.
                retrying = true;
                retryAt = Clock::now() + backoff;
                backoff = std::min(backoff * 2, std::chrono::milliseconds(m_timing.longestRetryMs));
            }
            m_done.notify_all();
        }
        m_stopped = true;
        m_done.notify_all();
        lock.unlock();
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace lumavo
