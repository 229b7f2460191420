#include "services/access_service.h"

#include "core/iso_time.h"
#include "core/json_util.h"
#include "core/read_key.h"
#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "services/api_request.h"

#include <QDebug>
#include <QUuid>
#include <algorithm>
#include <limits>

namespace lumavo {

namespace {
const QString kApiBaseKey = QStringLiteral("api_base_url");
const QString kDeviceIdKey = QStringLiteral("device_id");
const QString kTokenKey = QStringLiteral("auth_token");

// Strict base64url-with-padding decoding: any character outside the alphabet fails.
std::optional<QByteArray> decodeBase64Strict(const QByteArray& text) {
    auto r = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!r)
        return std::nullopt;
    return *r;
}

} // namespace

QString AccessService::getApiBaseNow() {
    if (auto stored = Platform::prefs().getString(kApiBaseKey))
        return *stored;
    return Platform::config().defaultOrigin;
}

QCoro::Task<QString> AccessService::getApiBase() {
    co_return getApiBaseNow();
}

QCoro::Task<QString> AccessService::getDeviceId() {
    auto stored = co_await Platform::secure().read(kDeviceIdKey);
    if (stored && !stored->isEmpty())
        co_return *stored;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    co_await Platform::secure().write(kDeviceIdKey, id);
    co_return id;
}

QCoro::Task<QString> AccessService::getToken() {
    const QString base = co_await getApiBase();
    auto token = co_await _ensureToken(base);
    co_return token.value_or(QString());
}

QCoro::Task<QString> AccessService::_readToken() {
    auto t = co_await Platform::secure().read(kTokenKey);
    co_return t.value_or(QString());
}

bool AccessService::_tokenUsable(const QString& token, const QString& deviceId) {
    const QStringList parts = token.split(u'.');
    if (parts.size() < 2)
        return false;
    QString payload = parts[1];
    payload.replace(u'-', u'+').replace(u'_', u'/');
    switch (payload.size() % 4) {
    case 1:
        return false;
    case 2:
        payload += QStringLiteral("==");
        break;
    case 3:
        payload += u'=';
        break;
    default:
        break;
    }
    for (QChar c : payload)
        if (c.unicode() > 0x7F)
            return false;
    auto bytes = decodeBase64Strict(payload.toLatin1());
    if (!bytes)
        return false;
    // nlohmann rejects malformed UTF-8, so the bytes, their text and the object are all checked here.
    auto obj = parseJsonObject(*bytes);
    if (!obj)
        return false;
    auto id = jsonString(*obj, "id");
    auto exp = obj->find("exp");
    if (!id || *id != deviceId || exp == obj->end() || !exp->is_number())
        return false;
    const qint64 nowSeconds = Platform::clock().epochMs() / 1000;
    if (exp->is_number_float())
        return double(nowSeconds) < exp->get<double>();
    if (exp->is_number_unsigned())
        return nowSeconds < 0 || quint64(nowSeconds) < exp->get<quint64>();
    return nowSeconds < exp->get<qint64>();
}

QCoro::Task<std::optional<QString>> AccessService::_ensureToken(QString base, bool force) {
    const QString cached = co_await _readToken();
    const QString deviceId = co_await getDeviceId();
    if (!cached.isEmpty() && !force && _tokenUsable(cached, deviceId))
        co_return cached;

    Json body = Json::object();
    body["userId"] = toStd(deviceId);
    body["deviceId"] = toStd(deviceId);

    std::optional<QString> fresh;
    for (const char* path : {"/api/v1/auth/device-login", "/api/v1/auth/dev-login"}) {
        const HttpResponse r = co_await Platform::http().send(
            ApiRequest::post(base + QString::fromLatin1(path), body, QString(), kLoginLimit));
        if (!r.isOk())
            continue;
        // A 200 ends the attempts, whatever its body holds.
        if (auto obj = parseJsonObject(r.body)) {
            if (auto token = jsonString(*obj, "token"))
                fresh = *token;
        }
        break;
    }
    if (fresh) {
        try {
            co_await Platform::secure().write(kTokenKey, *fresh);
            co_return fresh;
        } catch (const SecureStoreError&) {
            // An unstored token is treated as no token: fall back to the cached one.
        }
    }
    if (!cached.isEmpty())
        co_return cached;
    co_return std::nullopt;
}

QCoro::Task<void> AccessService::forceRelogin() {
    const QString origin = co_await getApiBase();
    if (!origin.isEmpty())
        co_await _ensureToken(origin, true);
}

QCoro::Task<void> AccessService::clearLocalAuth() {
    for (const char* key : {"auth_token", "user_id", "stable_user_id"}) {
        try {
            co_await Platform::secure().remove(QString::fromLatin1(key));
        } catch (const std::exception&) {
            // Each deletion stands alone: the next one still runs.
        }
    }
    for (const char* key : {"auth_token", "user_id"}) {
        try {
            Platform::prefs().remove(QString::fromLatin1(key));
        } catch (const StoreError&) {
        }
    }
}

QCoro::Task<bool> AccessService::deleteAccountOnServer() {
    const QString origin = co_await getApiBase();
    const QString token = co_await _readToken();
    if (token.isEmpty())
        co_return false;
    HttpRequest req = ApiRequest::post(origin + QStringLiteral("/api/v1/account/delete"), std::nullopt, token,
                                       kDeleteLimit);
    const HttpResponse r = co_await Platform::http().send(req);
    if (r.answered()) {
        if (r.status == 200)
            co_return true;
        qDebug().noquote() << QStringLiteral("注销服务端返回非 200: ") + QString::number(r.status);
        co_return false;
    }
    qDebug().noquote() << QStringLiteral("注销服务端请求失败（可能离线）: ") + r.errorText;
    co_return false;
}

// --- Read log

namespace {
const QString kReadMapKey = QStringLiteral("read_map");
const QString kGateKey = QStringLiteral("update_blocked_until_code");
const QString kCourseIndex = QStringLiteral("assets/data/index.json");

// Ordinary sections per stage, for stages the course index does not list.
constexpr std::pair<const char*, int> kBuiltInCounts[] = {
    {"stage_01", 13}, {"stage_02", 6},  {"stage_03", 8},  {"stage_04", 8}, {"stage_05", 7},  {"stage_06", 8},
    {"stage_07", 7},  {"stage_08", 16}, {"stage_09", 11}, {"stage_10", 8}, {"stage_11", 13}, {"stage_12", 9},
    {"stage_13", 16}, {"stage_14", 5},  {"stage_15", 9},  {"stage_16", 6}, {"stage_17", 6},  {"stage_18", 11},
    {"stage_19", 7},  {"stage_20", 10}, {"stage_21", 15}, {"stage_22", 6}, {"stage_23", 5},  {"stage_24", 13},
};
constexpr int kDefaultSectionCount = 6;
// Stages never offered as the next read.
constexpr qint64 kSkippedStages[] = {9, 20, 22, 24};

AccessService::ReadLogState& readLog() {
    return Platform::state<AccessService::ReadLogState>();
}
} // namespace

QString AccessService::_normStage(const QString& text) {
    return ReadKey::normStage(text);
}

QString AccessService::_readKey(const QString& stage, const QString& section) {
    return ReadKey::make(stage, section);
}

qint64 AccessService::_stageNum(const QString& text) {
    return ReadKey::stageNum(text);
}

qint64 AccessService::_sectionNum(const QString& text) {
    return ReadKey::sectionNum(text);
}

ReadMap AccessService::_decodeReadMap(const QString& text) {
    return ReadMap::decode(text);
}

ReadMap AccessService::_normalizeReadMapKeys(const ReadMap& map) {
    return map.normalized();
}

ReadMap AccessService::_readMapNow() {
    return ReadMap::decode(Platform::prefs().getString(kReadMapKey).value_or(QStringLiteral("{}")));
}

QCoro::Task<ReadMap> AccessService::_readMap() {
    co_return _readMapNow();
}

void AccessService::_writeReadMap(const ReadMap& map) {
    Platform::prefs().setString(kReadMapKey, map.encode());
}

QCoro::Task<void> AccessService::_markReadLocal(QString stage, QString section) {
    ReadMap map = _readMapNow();
    map.keepEarliest(_readKey(stage, section), Platform::clock().epochMs());
    _writeReadMap(map);
    co_return;
}

QCoro::Task<void> AccessService::markRead(QString stage, QString section) {
    co_await _markReadLocal(stage, section);
    try {
        const QString origin = co_await getApiBase();
        if (origin.isEmpty())
            co_return;
        const auto token = co_await _ensureToken(origin);
        // The service gets the two texts as the reader passed them, not normalised.
        Json body = Json::object();
        body["stage"] = toStd(stage);
        body["section"] = toStd(section);
        co_await Platform::http().send(ApiRequest::post(origin + QStringLiteral("/api/v1/content/read"), body,
                                                        token.value_or(QString()), kReadMarkLimit));
    } catch (const std::exception&) {
        // The mark is kept locally; the next pull or sync brings the two sides together.
    }
}

QCoro::Task<bool> AccessService::pullReadHistory() {
    try {
        const QString origin = co_await getApiBase();
        if (origin.isEmpty())
            co_return false;
        const auto token = co_await _ensureToken(origin);
        if (!token || token->isEmpty())
            co_return false;
        const HttpResponse r = co_await Platform::http().send(ApiRequest::get(
            origin + QStringLiteral("/api/v1/content/read-history"), *token, kReadHistoryLimit));
        if (!r.isOk())
            co_return false;
        const auto reply = parseJsonObject(r.body);
        if (!reply)
            co_return false;
        const auto items = reply->find("items");
        if (items == reply->end() || items->is_null() || (items->is_array() && items->empty()))
            co_return true;
        if (!items->is_array())
            co_return false;

        // From here to the write nothing awaits, so no other writer of the map can come in between.
        ReadMap map = _readMapNow();
        for (const Json& item : *items) {
            if (!item.is_object())
                continue;
            const auto field = [&item](const char* name) {
                const auto it = item.find(name);
                return it == item.end() ? QString() : jsonValueText(*it);
            };
            const QString stage = field("stage");
            const QString section = field("section");
            if (stage.isEmpty() || section.isEmpty())
                continue;
            const auto readAt = jsonString(item, "read_at");
            const auto ms = readAt ? IsoTime::toEpochMs(*readAt) : std::nullopt;
            if (!ms)
                continue;
            map.keepEarliest(_readKey(stage, section), *ms);
        }
        _writeReadMap(map);
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

std::optional<qint64> AccessService::lastHistoryPull() {
    return readLog().lastHistoryPull;
}

QCoro::Task<ReadSnapshot> AccessService::localSnapshot() {
    ReadSnapshot snap{_readMapNow()};
    // Measured on the monotonic clock, so setting the system clock neither starts nor stops pulls.
    const qint64 now = Platform::clock().monotonicMs();
    auto& last = readLog().lastHistoryPull;
    if (last && now - *last <= kHistoryPullIntervalMs)
        co_return snap;
    // Set before pulling: a second call meanwhile returns the map as it stands.
    last = now;
    if (co_await pullReadHistory())
        snap.readMap = _readMapNow();
    co_return snap;
}

QCoro::Task<QSet<QString>> AccessService::readEverSections(QString stage) {
    const QString prefix = _normStage(stage) + u'.';
    QSet<QString> out;
    const ReadMap map = _readMapNow();
    for (const auto& [key, ms] : map.entries()) {
        if (key.size() > prefix.size() && key.startsWith(prefix))
            out.insert(key.mid(prefix.size()));
    }
    co_return out;
}

QCoro::Task<bool> AccessService::_wasReadEver(QString stage, QString section) {
    co_return _readMapNow().contains(_readKey(stage, section));
}

bool AccessService::_wasRead(const ReadMap& readMap, const QString& stage, const QString& section) {
    if (section == QLatin1String("zhu"))
        return true;
    return readMap.contains(stage + u'.' + section) || readMap.contains(_readKey(stage, section));
}

qint64 AccessService::updateGateCode() {
    return readLog().updateGateCode;
}

bool AccessService::isUpdateGateLocked(const ReadMap& readMap, const QString& stage, const QString& section) {
    // A gate at or below this build's own code is already satisfied: the update it asked for is installed.
    const qint64 gate = updateGateCode();
    if (gate <= 0 || gate <= Platform::config().versionCode)
        return false;
    return !_wasRead(readMap, stage, section);
}

bool AccessService::isSectionUnlockedSync(const ReadMap& readMap, const QString& stage,
                                          const QString& section) {
    return !isUpdateGateLocked(readMap, _normStage(stage), section);
}

QCoro::Task<void> AccessService::loadUpdateGate() {
    qint64 code = 0;
    try {
        code = Platform::prefs().getInt(kGateKey).value_or(0);
    } catch (const std::exception&) {
        code = 0;
    }
    readLog().updateGateCode = code;
    co_return;
}

QCoro::Task<void> AccessService::ensureSectionCounts() {
    auto& counts = readLog()._runtimeSectionCount;
    try {
        const auto bytes = Platform::assets().read(kCourseIndex);
        if (!bytes)
            co_return;
        const auto index = parseJsonObject(*bytes);
        if (!index)
            co_return;
        const auto stages = index->find("stages");
        if (stages == index->end() || !stages->is_array())
            co_return;
        for (const Json& stage : *stages) {
            if (!stage.is_object())
                continue;
            const auto id = stage.find("id");
            const auto count = jsonInt(stage, "section_count");
            if (id == stage.end() || id->is_null() || !count || *count == std::numeric_limits<qint64>::min())
                continue;
            // The index counts the stage's first page as a section too.
            counts.insert(_normStage(QStringLiteral("stage_") + jsonValueText(*id)), *count - 1);
        }
    } catch (const std::exception&) {
        // Whatever was filled stays; the rest falls back to the built-in counts.
    }
}

const QHash<QString, qint64>& AccessService::_runtimeSectionCount() {
    return readLog()._runtimeSectionCount;
}

qint64 AccessService::_sectionCount(const QString& stage) {
    const QString id = _normStage(stage);
    const auto& runtime = readLog()._runtimeSectionCount;
    if (auto it = runtime.constFind(id); it != runtime.constEnd())
        return *it;
    for (const auto& [builtIn, count] : kBuiltInCounts)
        if (id == QLatin1String(builtIn))
            return count;
    return kDefaultSectionCount;
}

std::optional<ReadableSection> AccessService::nextReadableLiSync(const ReadMap& readMap,
                                                                 std::optional<QString> justRead) {
    const auto just = justRead ? ReadKey::endingNumbers(*justRead) : std::nullopt;

    QList<QString> stages;
    for (const auto& entry : kBuiltInCounts)
        stages << QString::fromLatin1(entry.first);
    std::stable_sort(stages.begin(), stages.end(),
                     [](const QString& a, const QString& b) { return _stageNum(a) < _stageNum(b); });

    for (const QString& stageId : stages) {
        const qint64 n = _stageNum(stageId);
        if (std::find(std::begin(kSkippedStages), std::end(kSkippedStages), n) != std::end(kSkippedStages))
            continue;
        const qint64 count = _sectionCount(stageId);
        // Section n.1 (the stage's opening) and the stopover are never offered. The loop ends at the first
        // unread section, so it runs at most once per read entry whatever the count says.
        for (qint64 j = 2; j <= count; ++j) {
            if (just && just->first == n && just->second == j)
                continue;
            const QString sectionId = QString::number(n) + u'.' + QString::number(j);
            if (readMap.contains(stageId + u'.' + sectionId))
                continue;
            return ReadableSection{sectionId, stageId};
        }
    }
    return std::nullopt;
}

} // namespace lumavo
