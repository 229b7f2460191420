/*
 * Requests a room token for joining or hosting a live class and checks the room address the
 * service returns. requestToken builds the address with _tokenUrl and sends an authorised POST
 * that follows only same-origin redirects. It turns the reply into a LiveRoomTicket: Ended on 410;
 * Refused unless the status is 200 and "ok" is true; otherwise Granted with the token and the
 * address from _roomAddress, or a failure text. Any thrown error becomes the connection failure.
 */
#include "services/live_room_service.h"

#include "core/json.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "services/access_service.h"

#include <QHostAddress>
#include <QUrl>

namespace lumavo {

namespace {

// Only the failure text is set; outcome and status keep their defaults.
LiveRoomTicket failed(const QString& text) {
    LiveRoomTicket t;
    t.failure = text;
    return t;
}

} // namespace

QString LiveRoomService::_tokenUrl(const QString& origin, const QString& classId, bool isHost) {
    // The id is one path segment whatever it holds ("/", "?", "..").
    return origin + QStringLiteral("/api/v1/live/room/") +
           QString::fromLatin1(QUrl::toPercentEncoding(classId)) +
           (isHost ? QStringLiteral("/host-token") : QStringLiteral("/token"));
}

std::optional<QString> LiveRoomService::_roomAddress(const QString& url) {
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty())
        return std::nullopt;
    const QString scheme = u.scheme().toLower();
    // wss and https are accepted for any host. ws and http are accepted only for a loopback host.
    const bool secure = scheme == u"wss" || scheme == u"https";
    if (!secure && scheme != u"ws" && scheme != u"http")
        return std::nullopt;
    if (!secure) {
        const QString host = u.host().toLower();
        // A host name that is not an IP address gives a null QHostAddress, which is not loopback,
        // so "localhost" is the only name that passes.
        if (host != u"localhost" && !QHostAddress(host).isLoopback())
            return std::nullopt;
    }
    // The client takes an http(s) address as its ws(s) form; the rest of the text stays as it came.
    const QString rest = url.mid(url.indexOf(u':'));
    return (secure ? QStringLiteral("wss") : QStringLiteral("ws")) + rest;
}

bool LiveRoomService::_roomAddressAllowed(const QString& url) {
    return _roomAddress(url).has_value();
}

QCoro::Task<LiveRoomTicket> LiveRoomService::requestToken(QString classId, bool isHost) {
    try {
        const QString origin = co_await AccessService::getApiBase();
        if (origin.isEmpty())
            co_return failed(QStringLiteral("无法连接服务器"));
        const QString token = co_await AccessService::getToken();
        HttpRequest req;
        req.method = "POST";
        req.url = _tokenUrl(origin, classId, isHost);
        req.headers.append({"Authorization", "Bearer " + token.toUtf8()});
        req.timeout = kLimit;
        req.sameOriginRedirectsOnly = true;
        const HttpResponse r = co_await Platform::http().send(req);
        // Fixed texts: the transport's own words can quote the address or the server.
        if (r.failure == HttpResponse::Failure::TimedOut)
            co_return failed(QStringLiteral("请求超时"));
        if (!r.answered())
            co_return failed(QStringLiteral("无法连接服务器"));
        const auto reply = parseJsonObject(r.body);
        if (!reply)
            co_return failed(QStringLiteral("服务器回复无法读取"));
        LiveRoomTicket ticket;
        ticket.status = r.status;
        // This is checked before "ok", so an ended class is reported whatever the body says,
        // provided the body parsed as an object.
        if (r.status == 410) {
            ticket.outcome = LiveRoomTicket::Outcome::Ended;
            co_return ticket;
        }
        const auto ok = reply->find("ok");
        // "ok" must be the JSON value true. A string "true" or the number 1 counts as a refusal.
        if (r.status != 200 || ok == reply->end() || !ok->is_boolean() || !ok->get<bool>()) {
            ticket.outcome = LiveRoomTicket::Outcome::Refused;
            co_return ticket;
        }
        const auto roomToken = jsonString(*reply, "token");
        const auto wsUrl = jsonString(*reply, "wsUrl");
        // Without both a token and an address text the reply counts as incomplete, even on status
        // 200.
        if (!roomToken || !wsUrl)
            co_return failed(QStringLiteral("服务器回复不完整"));
        const std::optional<QString> address = _roomAddress(*wsUrl);
        if (!address)
            co_return failed(QStringLiteral("直播服务器地址无效"));
        ticket.outcome = LiveRoomTicket::Outcome::Granted;
        ticket.token = *roomToken;
        ticket.wsUrl = *address;
        co_return ticket;
    } catch (const std::exception&) {
        co_return failed(QStringLiteral("无法连接服务器"));
    }
}

} // namespace lumavo
