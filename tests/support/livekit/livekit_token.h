#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace lumavo::test {

class FakeService;
class LiveKitServer;

// A LiveKit access token as the service would issue it: a JWT signed HS256 with the server's secret,
// `iss` the API key, `sub` the identity, `nbf`/`exp`, and the `video` grant for one room.
struct LiveKitToken {
    QString apiKey;
    QByteArray secret;
    QString identity;
    QString name;
    QString room;
    bool canPublish = false;
    bool canSubscribe = true;
    QDateTime notBefore = QDateTime::currentDateTimeUtc().addSecs(-60);
    QDateTime expires = QDateTime::currentDateTimeUtc().addSecs(3600);

    // For `server`'s key and secret.
    static LiveKitToken forServer(const LiveKitServer& server, const QString& identity, const QString& room);
    QString sign() const;
};

// The fake service's "/api/v1/live/room/<classId>/token" and "/host-token" answer a token for `server`
// and its address, in the reply the app reads: the participant's subscribes only, the host's also
// publishes. `adjust` changes each token before it is signed (an expired one, another secret).
void serveLiveKitTokens(FakeService& service, const LiveKitServer& server, const QString& classId,
                        std::function<void(LiveKitToken&)> adjust = {});

} // namespace lumavo::test
