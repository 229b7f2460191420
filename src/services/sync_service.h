#pragma once

#include "core/async.h"
#include "core/json_util.h"

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Exchanges the read map (and any "bookmark…" or "settings…" preference) with the service once per run, in
// the background: a full merge, then a push of the local entries and a pull of what changed since the last
// pull. Idle while no service origin is stored under "api_base_url" or no login token is stored. Nothing of
// it reaches the user; diagnostics go to the debug console with "[sync] ".
class SyncService {
public:
    static inline const QString kDeviceIdKey = QStringLiteral("device_id");
    static inline const QString kLastSyncKey = QStringLiteral("last_sync_time");
    static constexpr std::chrono::milliseconds kLimit{15000};

    // The one client of this run.
    static SyncService& _instance();

    QString apiBase;
    QString token;
    QString deviceId;
    QString serverTime;

    // Loads the four fields, making the client's device id on its first run. A store that cannot be read
    // throws, which ends the start-up run before any exchange.
    QCoro::Task<void> init();
    // One merge exchange: the decoded reply when the service answered 200 with an object, none otherwise.
    QCoro::Task<std::optional<Json>> fullMerge();
    // One push and, when it went through or had nothing to send, one pull.
    QCoro::Task<void> sync();
    // init, fullMerge, then sync, each after the one before has finished (the splash gate starts it).
    static QCoro::Task<void> startupRun();
    // The login went (log-out) or the store was cleared: the run under way ends where it waits, nothing it
    // receives afterwards is applied or sent on, and the four fields are empty, so later calls stay idle.
    void endRun();

    // The two maps merged, the earlier time winning per key; the local side's keys come first.
    static QString mergeReadMap(std::optional<QString> remote, std::optional<QString> local);
    // Stores one received entry; entries of keys this client does not sync are ignored.
    QCoro::Task<void> _applyEntry(QString key, Json value);
    static bool isSyncedKey(const QString& key);
    static void _logSync(const QString& message);

private:
    Json entryList() const;
    // Reads the reply on a worker, applies its entries and keeps its "server_time"; the decoded reply, or
    // none when it is not an object or the run `run` has ended meanwhile.
    QCoro::Task<std::optional<Json>> applyReply(QByteArray body, quint64 run);
    bool ended(quint64 run) const { return run != m_run; }

    // Raised by endRun: an exchange started under another number stops at its next step.
    quint64 m_run = 0;
    // Gone with the platform context, while a read-map merge may still wait on a worker.
    LifeToken m_life;
};

} // namespace lumavo
