#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// What the service said to a request for a room's access token.
struct LiveRoomTicket {
    enum class Outcome {
        Granted, // token and wsUrl are set
        Ended,   // 410: the class is over
        Refused, // another status, or "ok" not true: status is set
        Failed,  // no usable answer: failure is a short text for the user
    };
    Outcome outcome = Outcome::Failed;
    int status = 0;
    QString token;
    QString wsUrl;
    QString failure;
};

// The access token to a class's LiveKit room.
class LiveRoomService {
public:
    LiveRoomService() = delete;

    static constexpr std::chrono::milliseconds kLimit{15000};

    // POST <origin>/api/v1/live/room/<class id>/token (host-token for the host), always with the bearer
    // token (empty too) and nothing else. Never throws.
    static QCoro::Task<LiveRoomTicket> requestToken(QString classId, bool isHost);
    // The token request's address for an origin.
    static QString _tokenUrl(const QString& origin, const QString& classId, bool isHost);
    // The address the client connects to for a room address from the service: wss as it is, https as
    // wss (as the client itself would take it), and ws or http (as ws) on this machine only; none for
    // anything else.
    static std::optional<QString> _roomAddress(const QString& url);
    static bool _roomAddressAllowed(const QString& url);
};

} // namespace lumavo
