#include "services/access_service.h"

#include "core/json_util.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "services/api_request.h"

#include <QDebug>
#include <QUuid>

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

} // namespace lumavo
