#pragma once

#include "platform/live_room.h"
#include "ui/completion.h"

#include <QPointer>
#include <QStringList>
#include <functional>

namespace lumavo::test {

// A room that records what it is asked ("connect <url> <token>", "microphone on", "camera off",
// "disconnect") and answers as the test says: at once by default, or, with `hold`, only when the test
// calls finish(). Events come queued, as the real client's do.
class FakeLiveRoom : public LiveRoom {
    Q_OBJECT
public:
    ~FakeLiveRoom() override;

    QCoro::Task<void> connectTo(QString url, QString token) override;
    bool hasLocalParticipant() const override { return local; }
    QCoro::Task<void> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<void> setCameraEnabled(bool enabled) override;
    QList<LiveRemoteParticipant> remoteParticipants() const override { return remotes; }
    QWidget* renderVideo(const QString& trackSid, QWidget* parent) override;
    QCoro::Task<void> disconnectFrom() override;

    // Failure texts by operation ("connect", "microphone", "camera"); empty: it succeeds.
    QHash<QString, QString> failures;
    // Operations that wait for finish() ("connect", "disconnect", ...).
    QSet<QString> hold;
    // Ends the oldest held operation of that name, with a failure text or none; false when none waits.
    bool finish(const QString& op, const QString& failure = {});
    int heldCount(const QString& op) const;

    // A remote participant joins (or changes) and the room says so.
    void addRemote(const LiveRemoteParticipant& participant);
    void removeRemote(const QString& identity);
    // A remote participant's video publications change (published, subscribed, muted, unpublished) and the
    // room says so.
    void setVideo(const QString& identity, const QList<LiveVideoPublication>& video);
    // The room drops its connection by itself (its client gives up).
    void dropConnection();
    // The room loses its connection and its client tries to win it back; winBack() says it has.
    void loseConnection();
    void winBack();

    QStringList calls;
    QList<LiveRemoteParticipant> remotes;
    QStringList rendered; // track sids asked to render
    bool renderable = true;
    bool local = false;
    bool connected = false;
    bool reconnecting = false;

private:
    struct Held {
        QString op;
        Completion<QString> done;
        std::function<void()> onSuccess;
    };
    // Completes now (queued) or holds the operation; the caller awaits the failure text.
    Completion<QString> start(const QString& op, std::function<void()> onSuccess);
    void settle(Completion<QString> done, const QString& failure, const std::function<void()>& onSuccess);
    static QCoro::Task<void> await(Completion<QString> done);
    void emitLater(void (LiveRoom::*signal)());
    QList<Held> m_held;
};

// Makes FakeLiveRooms and keeps track of them.
class FakeLiveRooms : public LiveRooms {
public:
    QCoro::Task<bool> warmUp() override;
    std::unique_ptr<LiveRoom> createRoom() override;
    int warmUpCalls = 0;
    bool backend = true; // false: there is none, warmUp() says so and createRoom() makes nothing
    // Applied to each room as it is made.
    std::function<void(FakeLiveRoom&)> prepare;
    int created = 0;
    // The last room made while it exists; null otherwise.
    FakeLiveRoom* last() const { return m_rooms.isEmpty() ? nullptr : m_rooms.last().data(); }
    // Rooms made and not yet released.
    int alive() const;

private:
    QList<QPointer<FakeLiveRoom>> m_rooms;
};

} // namespace lumavo::test
