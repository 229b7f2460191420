#include "services/access_service.h"

#include "core/json.h"
#include "core/shared_flight.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "services/api_request.h"

#include <QDebug>
#include <QHash>
#include <QUuid>

namespace lumavo {

namespace {
// Minting the device id and logging in run once at a time: the home page's history pull and the main
// screen's re-login both reach them at start, and two runs would make two ids or two logins.
struct IdentityFlights {
    SharedFlight<QString> deviceId;
    QHash<QString, SharedFlight<std::optional<QString>>> logins; // by origin
    // Raised when the login is removed: a login that began before keeps its token to itself.
    quint64 logouts = 0;
};

IdentityFlights& flights() {
    return Platform::state<IdentityFlights>();
}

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
    return flights().deviceId.run([] { return _readOrMintDeviceId(); });
}

QCoro::Task<QString> AccessService::_readOrMintDeviceId() {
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
    const quint64 logouts = flights().logouts;
    const QString cached = co_await _readToken();
    const QString deviceId = co_await getDeviceId();
    if (!cached.isEmpty() && !force && _tokenUsable(cached, deviceId))
        co_return cached;
    // A login already under way serves a forced one too: its token is just as fresh.
    // Made outside the co_await: g++ 12 destroys a closure temporary of an awaited call twice.
    QCoro::Task<std::optional<QString>> login =
        flights().logins[base].run([base, deviceId] { return _logIn(base, deviceId); });
    const std::optional<QString> fresh = co_await std::move(login);
    // Logged out meanwhile: neither the new token nor the removed one serves.
    if (flights().logouts != logouts)
        co_return std::nullopt;
    if (fresh)
        co_return fresh;
    if (!cached.isEmpty())
        co_return cached;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AccessService::_logIn(QString base, QString deviceId) {
    Json body = Json::object();
    body["userId"] = toStd(deviceId);
    body["deviceId"] = toStd(deviceId);

    const quint64 logouts = flights().logouts;
    std::optional<QString> fresh;
    for (const char* path : {"/api/v1/auth/device-login", "/api/v1/auth/dev-login"}) {
        // The body carries the device id: a redirect to another origin would hand it over.
        const HttpResponse r = co_await Platform::http().send(ApiRequest::sameOriginOnly(
            ApiRequest::post(base + QString::fromLatin1(path), body, QString(), kLoginLimit)));
        if (!r.isOk())
            continue;
        // A 200 ends the attempts, whatever its body holds.
        if (auto obj = parseJsonObject(r.body)) {
            if (auto token = jsonString(*obj, "token"))
                fresh = *token;
        }
        break;
    }
    if (!fresh || flights().logouts != logouts)
        co_return std::nullopt;
    try {
        co_await Platform::secure().write(kTokenKey, *fresh);
    } catch (const SecureStoreError&) {
        // An unstored token is treated as no token: the callers fall back to the cached one.
        co_return std::nullopt;
    }
    co_return fresh;
}

QCoro::Task<void> AccessService::forceRelogin() {
    const QString origin = co_await getApiBase();
    if (!origin.isEmpty())
        co_await _ensureToken(origin, true);
}

QCoro::Task<void> AccessService::clearLocalAuth() {
    ++flights().logouts;
    for (const QString& key : {kTokenKey, kUserIdKey, kStableUserIdKey}) {
        try {
            co_await Platform::secure().remove(key);
        } catch (const std::exception&) {
            // Each deletion stands alone: the next one still runs.
        }
    }
    for (const QString& key : {kTokenKey, kUserIdKey}) {
        try {
            Platform::prefs().remove(key);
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

} // namespace lumavo
