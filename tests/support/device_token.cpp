/*
 * Builds tokens shaped like the access service's and puts them in a test platform's secure store,
 * so a test can start already logged in; only the payload part carries meaning.
 */
#include "support/device_token.h"

#include "support/test_platform.h"

namespace lumavo::test {

namespace {
QByteArray base64Url(const QByteArray& bytes) {
    // Each token part is base64url without trailing padding.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
} // namespace

QString jwtOf(const QByteArray& payload) {
    return QString::fromLatin1(base64Url(R"({"alg":"HS256"})") + '.' + base64Url(payload) + ".sig");
}

QString deviceToken(const QString& deviceId, qint64 expSecs) {
    return jwtOf(QStringLiteral(R"({"id":"%1","exp":%2})").arg(deviceId).arg(expSecs).toUtf8());
}

QString logIn(TestPlatform& p, const QString& deviceId, std::optional<qint64> expSecs) {
    // The default expiry is the fake clock's wall time in seconds plus 3600.
    const QString token = deviceToken(deviceId, expSecs.value_or(p.clock.epochMs() / 1000 + 3600));
    p.secure.values.insert(QStringLiteral("device_id"), deviceId);
    p.secure.values.insert(QStringLiteral("auth_token"), token);
    return token;
}

} // namespace lumavo::test
