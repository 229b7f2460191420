#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <stdexcept>

class QWidget;

namespace lumavo {

// A room operation that failed; what() is a short text for the user that never carries the access token
// or the address's query.
class LiveRoomError : public std::runtime_error {
public:
    explicit LiveRoomError(const QString& text) : std::runtime_error(text.toStdString()) {}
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

// One LiveKit room. Its four signals are the room's events, delivered on the UI thread; whoever listens
// connects them to a context object of its own (the listener) and releases it before the room. Destroying
// the room releases it and ends its connection: an operation still waiting then fails with LiveRoomError
// and touches nothing of the room afterwards.
class LiveRoom : public QObject {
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
    void roomConnected();
    void roomDisconnected();
    void participantConnected();
    void participantDisconnected();
};

// Makes rooms with default options.
class LiveRooms {
public:
    virtual ~LiveRooms();
    virtual std::unique_ptr<LiveRoom> createRoom() = 0;
};

} // namespace lumavo
