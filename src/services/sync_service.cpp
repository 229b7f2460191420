#include "services/sync_service.h"

#include "core/json.h"
#include "core/read_map.h"
#include "core/record_version.h"
#include "core/run_aside.h"
#include "core/text_util.h"
#include "core/time_member_reader.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "services/access_service.h"
#include "services/api_request.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThreadPool>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace lumavo {

namespace {

// A stored value as it travels: the read map as its JSON text, a list of texts as an array.
Json wireValue(const PrefValue& value) {
    return std::visit(
        [](const auto& v) -> Json {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return toStd(v);
            } else if constexpr (std::is_same_v<T, QStringList>) {
                Json list = Json::array();
                for (const QString& s : v)
                    list.push_back(toStd(s));
                return list;
            } else {
                return v;
            }
        },
        value);
}

// A received read map's value as text: a string as it is, anything else as its JSON.
QString wireText(const Json& value) {
    return value.is_string() ? toQString(value.get_ref<const std::string&>()) : toQString(value.dump());
}

// About how long wireText(value) is, without making it.
qsizetype wireChars(const Json& value) {
    constexpr qsizetype kCharsPerMember = 32;
    if (value.is_string())
        return qsizetype(value.get_ref<const std::string&>().size());
    return value.is_structured() ? qsizetype(value.size()) * kCharsPerMember : 0;
}

void absorb(ReadMap& map, const std::optional<QString>& side) {
    if (!side)
        return;
    // A side's member may hold its time as a text too.
    TimeMemberReader reader(TimeMemberReader::Texts::WholeNumbers);
    if (!streamJson(side->toUtf8(), reader, NumberOverflow::AsNull))
        return;
    for (const auto& m : reader.members)
        if (m.ms)
            map.keepEarliest(m.key, *m.ms);
}

// Below this much text in the entries' values a request body is written where it is sent.
constexpr qsizetype kDumpHereChars = 64 * 1024;

qsizetype valueChars(const Json& body) {
    qsizetype chars = 0;
    if (auto entries = body.find("entries"); entries != body.end() && entries->is_array()) {
        for (const Json& entry : *entries) {
            if (auto value = entry.find("value"); value != entry.end())
                chars += wireChars(*value);
        }
    }
    return chars;
}

// A request body's bytes: an entry list with a long read map is megabytes of JSON, written on a worker.
QCoro::Task<QByteArray> dumpBody(Json body) {
    if (valueChars(body) <= kDumpHereChars)
        co_return dumpCompact(body);
    RunAside<QByteArray> dumping(QThreadPool::globalInstance(), QCoreApplication::instance(),
                                 [body = std::move(body)] { return dumpCompact(body); });
    auto dumped = co_await dumping;
    if (!dumped)
        throw std::runtime_error("the request body could not be written");
    co_return std::move(*dumped);
}

} // namespace

SyncService& SyncService::_instance() {
    return Platform::state<SyncService>();
}

bool SyncService::isSyncedKey(const QString& key) {
    return key.startsWith(u"read_map") || key.startsWith(u"bookmark") || key.startsWith(u"settings");
}

void SyncService::_logSync(const QString& message) {
    qDebug().noquote() << QStringLiteral("[sync] ") + message;
}

QString SyncService::mergeReadMap(std::optional<QString> remote, std::optional<QString> local) {
    ReadMap merged;
    absorb(merged, local);
    absorb(merged, remote);
    return merged.encode();
}

QCoro::Task<void> SyncService::init() {
    const quint64 run = m_run;
    auto& prefs = Platform::prefs();
    // This client does not fall back to the built-in origin: it waits until an origin has been stored.
    const QString origin = prefs.getString(AccessService::kApiBaseKey).value_or(QString());
    const QString stored = (co_await Platform::secure().read(AccessService::kTokenKey)).value_or(QString());
    if (ended(run))
        co_return;
    apiBase = origin;
    token = stored;
    deviceId = prefs.getString(kDeviceIdKey).value_or(QString());
    serverTime = prefs.getString(kLastSyncKey).value_or(QString());
    if (deviceId.isEmpty()) {
        deviceId = QString::number(Platform::clock().epochMs());
        prefs.setString(kDeviceIdKey, deviceId);
    }
}

Json SyncService::entryList() const {
    auto& prefs = Platform::prefs();
    const QString now = RecordVersion::stamp(Platform::clock().now());
    Json entries = Json::array();
    for (const QString& key : prefs.keys()) {
        if (!isSyncedKey(key))
            continue;
        const auto value = prefs.get(key);
        if (!value)
            continue;
        Json entry = Json::object();
        entry["key"] = toStd(key);
        entry["value"] = wireValue(*value);
        entry["updated_at"] = toStd(now);
        entries.push_back(std::move(entry));
    }
    return entries;
}

QCoro::Task<void> SyncService::_applyEntry(QString key, Json value) {
    // Only the kinds of entry this client sends are taken back: the service cannot set other preferences.
    if (!isSyncedKey(key))
        co_return;
    auto& prefs = Platform::prefs();
    if (key.startsWith(u"read_map")) {
        if (key == AccessService::kReadMapKey) {
            // The read log's own map can hold megabytes: made into text, merged and decoded on a worker,
            // and written only if the map is still the one merged and the run goes on.
            const quint64 run = m_run;
            const qsizetype incoming = wireChars(value);
            auto wire = std::make_shared<const Json>(std::move(value));
            // Named first: g++ 12 destroys a closure temporary of an awaited call twice.
            std::function<QString(std::optional<QString>)> merge = [wire](std::optional<QString> local) {
                return mergeReadMap(wireText(*wire), std::move(local));
            };
            std::function<bool()> cancelled = [this, run] { return ended(run); };
            co_await AccessService::_replaceReadMap(std::move(merge), std::move(cancelled), incoming);
            co_return;
        }
        // Read, merge and write with no wait in between, so the read log's own updates cannot interleave.
        prefs.setString(key, mergeReadMap(wireText(value), prefs.getString(key)));
        co_return;
    }
    if (value.is_boolean())
        prefs.setBool(key, value.get<bool>());
    else if (value.is_number_unsigned()) {
        // Too large for the store's integers: skipped rather than wrapped.
        if (value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
            prefs.setInt(key, qint64(value.get<quint64>()));
    } else if (value.is_number_integer())
        prefs.setInt(key, value.get<qint64>());
    else if (value.is_number_float())
        prefs.setDouble(key, value.get<double>());
    else if (value.is_string())
        prefs.setString(key, toQString(value.get<std::string>()));
}

void SyncService::endRun() {
    ++m_run;
    apiBase.clear();
    token.clear();
    deviceId.clear();
    serverTime.clear();
}

QCoro::Task<std::optional<Json>> SyncService::applyReply(QByteArray body, quint64 run) {
    const LifeToken::Watch life = m_life.watch();
    if (ended(run))
        co_return std::nullopt;
    // A reply that carries a long read map is megabytes of JSON: it is read on a worker, once.
    RunAside<std::optional<Json>> reading(QThreadPool::globalInstance(), QCoreApplication::instance(),
                                          [body] { return parseJsonObject(body); });
    auto read = co_await reading;
    if (!life.alive() || ended(run) || !read || !*read)
        co_return std::nullopt;
    const Json reply = std::move(**read);
    if (auto entries = reply.find("entries"); entries != reply.end() && entries->is_array()) {
        for (const Json& element : *entries) {
            // A bad element is skipped alone.
            if (!element.is_object())
                continue;
            const auto key = jsonString(element, "key");
            if (!key)
                continue;
            const auto found = element.find("value");
            // Named first: g++ 12 destroys a temporary inside a co_await expression twice.
            Json value = found == element.end() ? Json() : *found;
            co_await _applyEntry(*key, std::move(value));
            // A read-map entry waits on a worker: the platform may have gone meanwhile.
            if (!life.alive() || ended(run))
                co_return std::nullopt;
        }
    }
    if (auto time = jsonString(reply, "server_time"); time && !time->isEmpty()) {
        serverTime = *time;
        Platform::prefs().setString(kLastSyncKey, serverTime);
    }
    std::optional<Json> out = reply;
    co_return out;
}

QCoro::Task<std::optional<Json>> SyncService::fullMerge() {
    if (apiBase.isEmpty() || token.isEmpty())
        co_return std::nullopt;
    const quint64 run = m_run;
    const LifeToken::Watch life = m_life.watch();
    try {
        Json body = Json::object();
        body["device_id"] = toStd(deviceId);
        body["entries"] = entryList();
        HttpRequest request =
            ApiRequest::post(apiBase + QStringLiteral("/api/v1/sync/merge"), std::nullopt, token, kLimit);
        QCoro::Task<QByteArray> dumping = dumpBody(std::move(body));
        request.body = co_await std::move(dumping);
        if (!life.alive() || ended(run))
            co_return std::nullopt;
        const HttpResponse r = co_await Platform::http().send(std::move(request));
        if (!r.isOk())
            co_return std::nullopt;
        std::optional<Json> reply = co_await applyReply(r.body, run);
        co_return reply;
    } catch (const std::exception& e) {
        _logSync(QStringLiteral("merge failed: ") + QString::fromUtf8(e.what()));
        co_return std::nullopt;
    }
}

QCoro::Task<void> SyncService::sync() {
    if (apiBase.isEmpty() || token.isEmpty())
        co_return;
    const quint64 run = m_run;
    const LifeToken::Watch life = m_life.watch();
    try {
        Json entries = entryList();
        if (!entries.empty()) {
            Json body = Json::object();
            body["device_id"] = toStd(deviceId);
            body["entries"] = std::move(entries);
            HttpRequest request =
                ApiRequest::post(apiBase + QStringLiteral("/api/v1/sync/push"), std::nullopt, token, kLimit);
            QCoro::Task<QByteArray> dumping = dumpBody(std::move(body));
            request.body = co_await std::move(dumping);
            if (!life.alive() || ended(run))
                co_return;
            const HttpResponse r = co_await Platform::http().send(std::move(request));
            if (!r.answered() || ended(run))
                co_return;
            if (r.status != 200) {
                // Pulling now could bring older server data over progress the service has not got.
                _logSync(QStringLiteral("push failed: HTTP %1; 跳过拉取以免覆盖本地进度").arg(r.status));
                co_return;
            }
        }
        QString url = apiBase + QStringLiteral("/api/v1/sync/pull");
        if (!serverTime.isEmpty())
            url += QStringLiteral("?since=") + ApiRequest::queryValue(serverTime);
        const HttpResponse r = co_await Platform::http().send(ApiRequest::get(url, token, kLimit));
        if (!r.answered() || ended(run))
            co_return;
        if (r.status != 200) {
            _logSync(QStringLiteral("pull failed: HTTP %1").arg(r.status));
            co_return;
        }
        co_await applyReply(r.body, run);
    } catch (const std::exception& e) {
        _logSync(QStringLiteral("sync failed: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> SyncService::startupRun() {
    SyncService& client = _instance();
    const LifeToken::Watch life = client.m_life.watch();
    co_await client.init();
    if (!life.alive())
        co_return;
    co_await client.fullMerge();
    if (!life.alive())
        co_return;
    co_await client.sync();
}

} // namespace lumavo
