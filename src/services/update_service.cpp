/*
 * Asks the API origin's update endpoint whether a newer build exists, reads the JSON reply
 * strictly, and turns it into an UpdateInfo and a persisted forced-update gate. check gets the
 * origin, asks shouldCheck, sends a same-origin GET carrying this build's version code and the
 * device id, records the check time, may move the stored API origin, then validates the reply and
 * calls _applyGate before building the offer. The gate lives in platform state and mirrors four
 * preference keys; loadGate fills it at start-up and the blocked* getters read it. The settings
 * methods pass straight through to the preference store.
 */
#include "services/update_service.h"

#include "core/json.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/api_request.h"

#include <QHostAddress>
#include <QUrl>
#include <limits>

namespace lumavo {

namespace {

constexpr qint64 kDayMs = 86400000;
constexpr qint64 kWeekMs = 604800000;

// Every reader and writer of the gate goes through here, so loadGate, _applyGate and the getters
// all work on the object Platform::state returns for Gate.
UpdateService::Gate& gate() {
    return Platform::state<UpdateService::Gate>();
}

// A member that may be missing or null; any other type than the one asked for spoils the whole reply.
struct Members {
    const Json& obj;
    // Turns false at the first member of a wrong type and never back; callers test it only after
    // reading every member, so one bad member voids the reply even though the other reads returned
    // values.
    bool ok = true;

    std::optional<QString> text(const char* key) {
        const auto it = obj.find(key);
        if (it == obj.end() || it->is_null())
            return std::nullopt;
        if (!it->is_string()) {
            ok = false;
            return std::nullopt;
        }
        return toQString(it->get<std::string>());
    }
    std::optional<qint64> integer(const char* key) {
        const auto it = obj.find(key);
        if (it == obj.end() || it->is_null())
            return std::nullopt;
        // 150.0 is a real, not a version code; nor is a number past what 64 bits hold.
        if (it->is_number_unsigned() && it->get<quint64>() <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(it->get<quint64>());
        // A signed negative such as -3 comes back as -3 here; any floating-point number, however
        // whole, falls through to the failure below.
        if (it->is_number_integer() && !it->is_number_unsigned())
            return it->get<qint64>();
        ok = false;
        return std::nullopt;
    }
};

// Each optional member stays empty when the reply lacks it or sends null.
struct CheckReply {
    std::optional<QString> serverApiBase;
    bool available = false;
    bool forced = false;
    std::optional<qint64> minVersionCode, versionCode, sizeBytes;
    std::optional<QString> versionName, downloadUrl, releaseNotes, sha256;
};

// Only a JSON true counts: a missing key, null, the string "true" or the number 1 all read as
// false, and unlike Members they never spoil the reply.
bool isTrue(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && it->is_boolean() && it->get<bool>();
}

// The whole reply read and checked before any of it is used; none when a member has the wrong type.
std::optional<CheckReply> readReply(const Json& obj) {
    CheckReply r;
    Members top{obj};
    r.serverApiBase = top.text("server_api_base");
    r.available = isTrue(obj, "update_available");
    r.forced = isTrue(obj, "force");
    // A missing or null "latest" is read as this empty object, so its members come out empty
    // instead of failing; a "latest" of any other non-object type fails at once.
    static const Json kEmpty = Json::object();
    const Json* latest = &kEmpty;
    if (const auto it = obj.find("latest"); it != obj.end() && !it->is_null()) {
        if (!it->is_object())
            return std::nullopt;
        latest = &*it;
    }
    Members l{*latest};
    r.minVersionCode = l.integer("min_version_code");
    r.versionCode = l.integer("version_code");
    r.versionName = l.text("version_name");
    r.downloadUrl = l.text("download_url");
    r.releaseNotes = l.text("release_notes");
    r.sizeBytes = l.integer("size_bytes");
    r.sha256 = l.text("sha256");
    if (!top.ok || !l.ok)
        return std::nullopt;
    return r;
}

bool isLoopbackHost(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool UpdateService::isSecureAddress(const QString& url) {
    if (url.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return true;
    if (!Platform::config().loopbackHttpAllowed ||
        !url.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive))
        return false;
    return isLoopbackHost(QUrl(url).host());
}

std::optional<QString> UpdateService::acceptedOrigin(const QString& text) {
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() ||
        url.hasFragment() || !isSecureAddress(text))
        return std::nullopt;
    QString origin = text;
    while (origin.endsWith(u'/'))
        origin.chop(1);
    return origin;
}

std::optional<QString> UpdateService::_absoluteUrl(const std::optional<QString>& url, const QString& base) {
    if (!url || url->isEmpty())
        return url;
    QString u = url->trimmed();
    if (u.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive) ||
        u.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive))
        return u;
    QString b = base;
    while (b.endsWith(u'/'))
        b.chop(1);
    // One "/" between them: "//host/x" must not become an address on another host.
    while (u.startsWith(u'/'))
        u.remove(0, 1);
    return b + u'/' + u;
}

QCoro::Task<bool> UpdateService::shouldCheck(bool force) {
    if (force)
        co_return true;
    // A never-stored last check reads as 0, so a new install is due at once; an unknown frequency
    // text falls through to the daily bound.
    auto& prefs = Platform::prefs();
    const QString frequency = prefs.getString(kFrequencyKey).value_or(QStringLiteral("daily"));
    const qint64 last = prefs.getInt(kLastCheckKey).value_or(0);
    const qint64 elapsed = Platform::clock().epochMs() - last;
    if (frequency == u"manual")
        co_return false;
    // A last check in the future (the clock was set back) counts as due.
    if (frequency == u"immediate" || elapsed < 0)
        co_return true;
    // Strictly greater: daily with the last check 25 hours back gives 90,000,000 > 86,400,000, so
    // due; exactly one day is not yet due.
    co_return elapsed > (frequency == u"weekly" ? kWeekMs : kDayMs);
}

QCoro::Task<UpdateInfo> UpdateService::checkForUpdate(bool force) {
    co_return (co_await check(force)).info;
}

QCoro::Task<UpdateService::CheckOutcome> UpdateService::check(bool force) {
    const CheckOutcome failed{UpdateInfo{}, true};
    try {
        const QString origin = co_await AccessService::getApiBase();
        // No origin counts as a failure, while a check skipped by shouldCheck is a plain answer
        // without an update.
        if (origin.isEmpty())
            co_return failed;
        if (!co_await shouldCheck(force))
            co_return CheckOutcome{};
        const QString deviceId = co_await AccessService::getDeviceId();
        const QString url = origin + QStringLiteral("/api/v1/update/check?platform=windows&version_code=") +
                            QString::number(Platform::config().versionCode) + QStringLiteral("&device_id=") +
                            ApiRequest::queryValue(deviceId);
        // The query carries the device id: no redirect to another origin.
        const HttpResponse r = co_await Platform::http().send(
            ApiRequest::sameOriginOnly(ApiRequest::get(url, QString(), kCheckLimit)));
        if (!r.isOk())
            co_return failed;
        // Recorded after a successful response but before parsing, so a malformed reply still
        // counts as a check for the frequency.
        Platform::prefs().setInt(kLastCheckKey, Platform::clock().epochMs());

        const auto obj = parseJsonObject(r.body);
        if (!obj)
            co_return failed;
        // The origin moves before the rest is read, so a member of the wrong type elsewhere spoils the
        // offer but not the move; it is taken only as an origin we would call.
        std::optional<QString> newOrigin;
        if (const auto it = obj->find("server_api_base"); it != obj->end() && it->is_string())
            newOrigin = acceptedOrigin(toQString(it->get<std::string>()));
        // The new origin is only stored; this request already used the old one, but the download
        // address below is resolved against the new one.
        if (newOrigin && *newOrigin != origin)
            Platform::prefs().setString(AccessService::kApiBaseKey, *newOrigin);
        const auto reply = readReply(*obj);
        if (!reply)
            co_return failed;

        if (!reply->available) {
            // With no update offered the gate can only be lifted, and only when the installed
            // version already meets it.
            co_await _applyGate(false, 0, std::nullopt, std::nullopt, std::nullopt);
            co_return CheckOutcome{};
        }
        // min_version_code wins when present; otherwise a forced reply requires its own
        // version_code. Forced with version_code 150 and no minimum gives 150; a reply that is not
        // forced and has no minimum gives 0, which sets no gate.
        const qint64 required = reply->minVersionCode ? *reply->minVersionCode
                                                      : (reply->forced ? reply->versionCode.value_or(0) : 0);
        const auto address = _absoluteUrl(reply->downloadUrl, newOrigin.value_or(origin));
        co_await _applyGate(reply->forced, required, reply->versionName, address, reply->releaseNotes);

        UpdateInfo info;
        info.available = true;
        info.force = reply->forced;
        info.versionName = reply->versionName;
        info.versionCode = reply->versionCode;
        info.downloadUrl = address;
        info.releaseNotes = reply->releaseNotes;
        info.sizeBytes = reply->sizeBytes;
        info.serverApiBase = reply->serverApiBase;
        info.sha256 = reply->sha256;
        co_return CheckOutcome{info, false};
    } catch (const std::exception&) {
        co_return failed;
    }
}

QCoro::Task<void> UpdateService::_applyGate(bool forced, qint64 code, std::optional<QString> name,
                                            std::optional<QString> url, std::optional<QString> notes) {
    const qint64 own = Platform::config().versionCode;
    Gate& g = gate();
    auto& prefs = Platform::prefs();
    // Own code 140 and a forced 150 set the gate to 150; a forced 140 or lower changes nothing
    // here and falls to the lifting test. Missing texts are stored as empty strings.
    if (forced && code > own) {
        g.code = code;
        g.name = name.value_or(QString());
        g.url = url.value_or(QString());
        g.notes = notes.value_or(QString());
        prefs.setMany({{kBlockedCodeKey, code},
                       {kBlockedNameKey, g.name},
                       {kBlockedUrlKey, g.url},
                       {kBlockedNotesKey, g.notes}});
    } else if (g.code && *g.code <= own) {
        // Only a version that has reached the required code lifts a gate; a pending one stays.
        g.code = 0;
        g.name.clear();
        g.url.clear();
        g.notes.clear();
        prefs.setInt(kBlockedCodeKey, 0);
        prefs.remove(kBlockedNameKey);
        prefs.remove(kBlockedUrlKey);
        prefs.remove(kBlockedNotesKey);
    }
    co_return;
}

QCoro::Task<void> UpdateService::loadGate() {
    try {
        auto& prefs = Platform::prefs();
        Gate loaded;
        // Missing keys give code 0 and empty texts, a loaded gate with nothing pending.
        loaded.code = prefs.getInt(kBlockedCodeKey).value_or(0);
        loaded.name = prefs.getString(kBlockedNameKey).value_or(QString());
        loaded.url = prefs.getString(kBlockedUrlKey).value_or(QString());
        loaded.notes = prefs.getString(kBlockedNotesKey).value_or(QString());
        gate() = loaded;
    } catch (const std::exception&) {
        // Gate{} leaves the code empty, the not-loaded state, which blockedCode reads as 0.
        gate() = Gate{};
    }
    co_return;
}

qint64 UpdateService::blockedCode() {
    return gate().code.value_or(0);
}

QString UpdateService::blockedVersionName() {
    return gate().name;
}

QString UpdateService::blockedDownloadUrl() {
    return gate().url;
}

QString UpdateService::blockedReleaseNotes() {
    return gate().notes;
}

bool UpdateService::gatePending() {
    // Strictly above: a gate equal to this build's code is met and not pending.
    return blockedCode() > Platform::config().versionCode;
}

UpdateInfo UpdateService::gateInfo() {
    // Built only from the stored gate, so size, digest and server origin stay empty, and a stored
    // empty address comes back as a present but empty downloadUrl.
    UpdateInfo info;
    info.available = true;
    info.force = true;
    info.versionName = blockedVersionName();
    info.versionCode = blockedCode();
    info.downloadUrl = blockedDownloadUrl();
    info.releaseNotes = blockedReleaseNotes();
    return info;
}

QCoro::Task<std::optional<UpdateInfo>> UpdateService::offerToInstall(UpdateInfo info) {
    if (hasUsableDigest(info.sha256))
        co_return info;
    const CheckOutcome fresh = co_await check(true);
    if (fresh.failed)
        co_return std::nullopt;
    // A fresh offer with an address is taken whether or not it carries a digest; a successful
    // check that offers nothing returns the original info.
    if (fresh.info.available && fresh.info.downloadUrl && !fresh.info.downloadUrl->isEmpty()) {
        UpdateInfo offer = fresh.info;
        co_return offer;
    }
    co_return info;
}

QCoro::Task<QString> UpdateService::getFrequency() {
    // The same daily default shouldCheck assumes when nothing is stored.
    co_return Platform::prefs().getString(kFrequencyKey).value_or(QStringLiteral("daily"));
}

QCoro::Task<bool> UpdateService::getOnlyWifi() {
    co_return Platform::prefs().getBool(kOnlyWifiKey).value_or(true);
}

QCoro::Task<bool> UpdateService::getAutoInstall() {
    co_return Platform::prefs().getBool(kAutoInstallKey).value_or(false);
}

QCoro::Task<void> UpdateService::setFrequency(QString value) {
    Platform::prefs().setString(kFrequencyKey, value);
    co_return;
}

QCoro::Task<void> UpdateService::setOnlyWifi(bool value) {
    Platform::prefs().setBool(kOnlyWifiKey, value);
    co_return;
}

QCoro::Task<void> UpdateService::setAutoInstall(bool value) {
    Platform::prefs().setBool(kAutoInstallKey, value);
    co_return;
}

} // namespace lumavo
