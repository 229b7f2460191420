#pragma once

#include "core/async.h"
#include "core/read_map.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// What the read log knows at one moment.
struct ReadSnapshot {
    ReadMap readMap;
};

// A section to read next, by its section id ("3.2") and stage id ("stage_03").
struct ReadableSection {
    QString sectionId;
    QString stageId;
    bool operator==(const ReadableSection&) const = default;
};

// The service origin, the device's identity and the bearer token for calls made on the user's behalf.
// There is no user name or password: the device login identifies the user by the device id alone.
class AccessService {
public:
    AccessService() = delete;

    // Where the login lives: secure-store keys, and the preference holding the service origin.
    static inline const QString kDeviceIdKey = QStringLiteral("device_id");
    static inline const QString kTokenKey = QStringLiteral("auth_token");
    // Written by nothing; removed by clearLocalAuth, "auth_token" and "user_id" from the preferences too.
    static inline const QString kUserIdKey = QStringLiteral("user_id");
    static inline const QString kStableUserIdKey = QStringLiteral("stable_user_id");
    static inline const QString kApiBaseKey = QStringLiteral("api_base_url");

    // Time limits of the calls this class makes.
    static constexpr std::chrono::milliseconds kLoginLimit{6000};
    static constexpr std::chrono::milliseconds kDeleteLimit{30000};

    // The stored "api_base_url" when present (even empty), else the built-in origin. Empty = no server.
    static QCoro::Task<QString> getApiBase();
    static QString getApiBaseNow();
    // The device id; made and stored on first use. Callers that overlap share one read (and one id).
    static QCoro::Task<QString> getDeviceId();
    static QCoro::Task<QString> _readOrMintDeviceId();
    // A usable token, logging in when needed; empty when none could be had.
    static QCoro::Task<QString> getToken();
    // Callers that need a login while one to the same origin is under way share its outcome.
    static QCoro::Task<std::optional<QString>> _ensureToken(QString base, bool force = false);
    // device-login, else dev-login; the token of a 200 once it is stored, none otherwise.
    static QCoro::Task<std::optional<QString>> _logIn(QString base, QString deviceId);
    // The payload check: "id" equals the device id and now (whole seconds) < "exp".
    static bool _tokenUsable(const QString& token, const QString& deviceId);
    static QCoro::Task<QString> _readToken();
    // A new device login when an origin is set; nothing otherwise.
    static QCoro::Task<void> forceRelogin();
    // Removes the login from this device; the device id and the dark-mode flag stay.
    static QCoro::Task<void> clearLocalAuth();
    // Asks the service to delete the account; true only on status 200.
    static QCoro::Task<bool> deleteAccountOnServer();

    // --- Read log: which sections were finished, the exchange with the service, the forced-update gate.

    static inline const QString kReadMapKey = QStringLiteral("read_map");
    // Written by the self-update; only read here.
    static inline const QString kUpdateGateKey = QStringLiteral("update_blocked_until_code");

    static constexpr std::chrono::milliseconds kReadMarkLimit{30000};
    static constexpr std::chrono::milliseconds kReadHistoryLimit{6000};
    // The service's read history is merged in at most once in this time.
    static constexpr qint64 kHistoryPullIntervalMs = 60000;

    // Fills the per-stage section counts from the packaged course index; once at start-up.
    static QCoro::Task<void> ensureSectionCounts();
    // Copies the stored forced-update code; once at start-up, so a change during the run waits for the next.
    static QCoro::Task<void> loadUpdateGate();
    // The required version code of a pending forced update as loaded; 0 means none.
    static qint64 updateGateCode();
    // Records the section as read (the earliest time stays) and tells the service. Only the local step can
    // fail to the caller.
    static QCoro::Task<void> markRead(QString stage, QString section);
    static QCoro::Task<void> _markReadLocal(QString stage, QString section);
    // The read map, after merging the service's read history when the last pull is over a minute old.
    static QCoro::Task<ReadSnapshot> localSnapshot();
    // Merges the service's read history into the stored map; true when the service answered 200 and the
    // merge was stored. The reply is read and merged on a worker thread, against the map as it is stored
    // when the result comes back, in one write; a wipe meanwhile stores nothing. Never throws.
    static QCoro::Task<bool> pullReadHistory();
    // The store was cleared: the gate copy goes back to none, and a history pull under way stores nothing.
    static void resetReadLog();
    // The section ids of the stage that the read map holds.
    static QCoro::Task<QSet<QString>> readEverSections(QString stage);
    static QCoro::Task<bool> _wasReadEver(QString stage, QString section);
    // The first unread section (n.2 onwards, stages in order, some stages never offered) other than
    // `justRead` ("2.1"); nullopt when none is left.
    static std::optional<ReadableSection> nextReadableLiSync(const ReadMap& readMap,
                                                             std::optional<QString> justRead = std::nullopt);
    // False only while the forced-update gate holds the section back.
    static bool isSectionUnlockedSync(const ReadMap& readMap, const QString& stage, const QString& section);
    static bool isUpdateGateLocked(const ReadMap& readMap, const QString& stage, const QString& section);
    static bool _wasRead(const ReadMap& readMap, const QString& stage, const QString& section);

    // The stored map, decoded once per stored text and kept: a long history leaves megabytes of it, so a
    // text not met before is decoded on a worker (a small one where it is asked for). When `_readMap`
    // returns, the kept map is the one stored at that moment, so a read-modify-write that follows with no
    // await in between cannot interleave with another one. `_readMapNow` decodes on the spot.
    static QCoro::Task<ReadMap> _readMap();
    static ReadMap _readMapNow();
    static void _writeReadMap(const ReadMap& map);
    // Replaces the stored map with `merge` of it, merged and decoded on a worker when the map, or what
    // `merge` brings in (about `incomingChars` of text), is large; merged again when the map was written
    // meanwhile. False, storing nothing, when the platform went or `cancelled` says so after the wait.
    static QCoro::Task<bool> _replaceReadMap(std::function<QString(std::optional<QString>)> merge,
                                             std::function<bool()> cancelled, qsizetype incomingChars = 0);
    static ReadMap _decodeReadMap(const QString& text);
    static ReadMap _normalizeReadMapKeys(const ReadMap& map);

    static QString _normStage(const QString& text);
    static QString _readKey(const QString& stage, const QString& section);
    static qint64 _stageNum(const QString& text);
    static qint64 _sectionNum(const QString& text);
    // Ordinary sections of the stage: from the course index, else the built-in table, else 6.
    static qint64 _sectionCount(const QString& stage);
    static const QHash<QString, qint64>& _runtimeSectionCount();
    // Monotonic milliseconds of the last pull started by localSnapshot; none before the first.
    static std::optional<qint64> lastHistoryPull();

    struct ReadLogState {
        // The stored map decoded: the text it was read from (none: no preference), the map, and whether
        // the map's encode() gives that very text (so a new key can be appended to it).
        struct DecodedMap {
            std::optional<QString> text;
            ReadMap map;
            bool canonical = false;
        };
        // Kept while the store holds that text.
        std::optional<DecodedMap> decoded;
        QHash<QString, qint64> _runtimeSectionCount;
        qint64 updateGateCode = 0;
        std::optional<qint64> lastHistoryPull;
        // Raised by resetReadLog; a pull that began under another number drops its result.
        quint64 storeEpoch = 0;
        // Gone with the platform context: a pull whose worker answers after that touches nothing.
        LifeToken life;
    };
    // Writes the decoded map's text and keeps the map.
    static void _storeReadMap(ReadLogState::DecodedMap decoded);
};

} // namespace lumavo
