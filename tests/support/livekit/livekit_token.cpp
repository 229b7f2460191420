/*
 * Builds HS256 LiveKit access tokens and serves them from the fake service. part encodes one JWT
 * segment, and sign joins the header and claims segments and appends an HMAC-SHA256 of them keyed
 * by the secret. serveLiveKitTokens registers a participant route and a host route. Their handlers
 * fill a fresh token per request, let `adjust` change it, sign it, and reply with it and the
 * server's address.
 */
#include "support/livekit/livekit_token.h"

#include "support/fake_service.h"
#include "support/livekit/livekit_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>

namespace lumavo::test {

namespace {

// Compact JSON keeps whitespace out of the signed bytes, then base64url drops the trailing '=', as
// JWT segments are written.
QByteArray part(const QJsonObject& o) {
    return QJsonDocument(o)
        .toJson(QJsonDocument::Compact)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

} // namespace

// Name stays empty, and publish, subscribe and the validity window keep the struct's defaults.
LiveKitToken LiveKitToken::forServer(const LiveKitServer& server, const QString& identity,
                                     const QString& room) {
    LiveKitToken t;
    t.apiKey = server.apiKey();
    t.secret = server.apiSecret();
    t.identity = identity;
    t.room = room;
    return t;
}

QString LiveKitToken::sign() const {
    const QJsonObject header{{QStringLiteral("alg"), QStringLiteral("HS256")},
                             {QStringLiteral("typ"), QStringLiteral("JWT")}};
    const QJsonObject video{{QStringLiteral("roomJoin"), true},
                            {QStringLiteral("room"), room},
                            {QStringLiteral("canPublish"), canPublish},
                            {QStringLiteral("canSubscribe"), canSubscribe}};
    QJsonObject claims{{QStringLiteral("iss"), apiKey},
                       {QStringLiteral("sub"), identity},
                       {QStringLiteral("nbf"), notBefore.toSecsSinceEpoch()},
                       {QStringLiteral("exp"), expires.toSecsSinceEpoch()},
                       {QStringLiteral("video"), video}};
    // An empty name leaves the claim out altogether.
    if (!name.isEmpty())
        claims.insert(QStringLiteral("name"), name);
    // The signature covers exactly the two encoded segments joined by a dot, the text that
    // precedes it in the token.
    const QByteArray signingInput = part(header) + '.' + part(claims);
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    return QString::fromLatin1(signingInput + '.' + signature);
}

void serveLiveKitTokens(FakeService& service, const LiveKitServer& server, const QString& classId,
                        std::function<void(LiveKitToken&)> adjust) {
    const QString base = QStringLiteral("/api/v1/live/room/") + classId + QLatin1Char('/');
    for (const bool host : {false, true}) {
        // A new identity per request, as the service gives one per device; the host's is fixed.
        auto counter = std::make_shared<int>(0);
        const QString key = server.apiKey();
        const QByteArray secret = server.apiSecret();
        const QString url = server.wsUrl();
        service.on("POST", base + (host ? QStringLiteral("host-token") : QStringLiteral("token")),
                   [=](const RecordedRequest&) {
                       LiveKitToken t;
                       t.apiKey = key;
                       t.secret = secret;
                       t.room = classId;
                       // One counter is shared by every call of the handler, so successive
                       // requests get student-1, student-2 and so on. The name reads the already
                       // incremented count, so identity and name carry the same number.
                       t.identity =
                           host ? QStringLiteral("host") : QStringLiteral("student-%1").arg(++*counter);
                       t.name = host ? QStringLiteral("主持人") : QStringLiteral("学员%1").arg(*counter);
                       t.canPublish = host;
                       // adjust runs after the defaults and before sign, so whatever it changes,
                       // even the secret, is what gets signed.
                       if (adjust)
                           adjust(t);
                       const QJsonObject reply{{QStringLiteral("ok"), true},
                                               {QStringLiteral("token"), t.sign()},
                                               {QStringLiteral("wsUrl"), url}};
                       return FakeReply::json(200, QJsonDocument(reply).toJson(QJsonDocument::Compact));
                   });
    }
}

} // namespace lumavo::test
