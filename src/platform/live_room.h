#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QWidget;

// The room interface is a shared library of its own: what it exports is marked.
#if defined(LUMAVO_LIVE_API_BUILD)
#define LUMAVO_LIVE_API Q_DECL_EXPORT
#else
#define LUMAVO_LIVE_API Q_DECL_IMPORT
#endif

namespace lumavo {

// A room operation that failed; what() is a short text for the user that never carries the access token
// or the address's query.
class LUMAVO_LIVE_API LiveRoomError : public std::runtime_error {
public:
    explicit LiveRoomError(const QString& text) : std::runtime_error(text.toStdString()) {}
    ~LiveRoomError() override;
    QString text() const { return QString::fromStdString(what()); }
};

// A video track that a remote participant publishes.
struct LiveVideoPublication {
    QString trackSid;
    bool subscriptionAllowed = false;
    bool hasTrack = false; // subscribed, with its track at hand
    bool muted = false;
    bool operator==(const LiveVideoPublication&) const = default;
};

struct LiveRemoteParticipant {
    QString identity;
    QString name;
    QList<LiveVideoPublication> videoPublications; // in the order published
    bool operator==(const LiveRemoteParticipant&) const = default;
};

// What the room's client is given as its own limits for a connect, and the longest a connect can take
// under them: the first signalling path (its WebSocket, then the client's 3 s probe of why it failed), the
// older path it then falls back to (its WebSocket, then the client's 5 s for the first message), and the
// peer connection. A server that cannot be reached is not tried again.
struct LiveConnectLimits {
    static constexpr int websocketMs = 10000;
    static constexpr int peerConnectionMs = 15000;
    static constexpr int maxRetries = 1; // the first attempt only
    static constexpr int failureProbeMs = 3000;
    static constexpr int firstMessageMs = 5000;
    static constexpr int clientWorstCaseMs =
        (websocketMs + failureProbeMs) + (websocketMs + firstMessageMs) + peerConnectionMs;
};

// One LiveKit room. Its signals are the room's events, delivered on the UI thread; whoever listens
// connects them to a context object of its own (the listener) and releases it before the room. Destroying
// the room releases it and ends its connection: an operation still waiting then fails with LiveRoomError
// and touches nothing of the room afterwards.
class LUMAVO_LIVE_API LiveRoom : public QObject {
    Q_OBJECT
public:
    ~LiveRoom() override;

    // Connects with the server's WebSocket address and the access token; throws LiveRoomError.
    virtual QCoro::Task<void> connectTo(QString url, QString token) = 0;
    virtual bool hasLocalParticipant() const = 0;
    // The local participant's microphone and camera; throw LiveRoomError.
    virtual QCoro::Task<void> setMicrophoneEnabled(bool enabled) = 0;
    virtual QCoro::Task<void> setCameraEnabled(bool enabled) = 0;
    // In the room's order.
    virtual QList<LiveRemoteParticipant> remoteParticipants() const = 0;
    // A widget under `parent` that shows the track; null when it cannot be rendered as video.
    virtual QWidget* renderVideo(const QString& trackSid, QWidget* parent) = 0;
    // Never throws.
    virtual QCoro::Task<void> disconnectFrom() = 0;

signals:
    // After the first connect, and again when the client has won a lost connection back.
    void roomConnected();
    // The connection is lost and the client tries to win it back: roomConnected() or, once it gives up,
    // roomDisconnected() follows.
    void roomReconnecting();
    void roomDisconnected();
    void participantConnected();
    void participantDisconnected();
    // A remote participant's video publications changed (published, subscribed, muted, unmuted,
    // unpublished, its permission) while nobody joined or left.
    void videoPublicationsChanged();
};

// Makes rooms with default options.
class LUMAVO_LIVE_API LiveRooms {
public:
    virtual ~LiveRooms();
    // Gets ready what a first room needs, holding the UI thread as little as it can (a web engine's
    // libraries are read on a worker thread); false when there is no room backend. Callers may overlap,
    // and a room can be made without it: the first one then does what is left, on the spot.
    virtual QCoro::Task<bool> warmUp();
    // Null when there is no room backend.
    virtual std::unique_ptr<LiveRoom> createRoom() = 0;
};

} // namespace lumavo
