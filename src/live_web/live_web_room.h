#pragma once

#include "core/async.h"
#include "live_web/live_web_export.h"
#include "platform/live_room.h"
#include "ui/completion.h"

#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <memory>
#include <optional>

class QWebChannel;
class QWebEngineProfile;
class QWebEngineView;

namespace lumavo {

class LiveWebBridge;
class LiveWebPage;

// A LiveKit room run by LiveKit's own JavaScript client in a page of the web engine. The page loads as
// the room is made; every operation is a call to the page that it answers with a short code, turned here
// into our own text. The picture is the page itself, shown in a view where the app asks for a track.
class LUMAVO_LIVE_WEB LiveWebRoom : public LiveRoom {
    Q_OBJECT
public:
    explicit LiveWebRoom(std::shared_ptr<QWebEngineProfile> profile);
    ~LiveWebRoom() override;

    QCoro::Task<void> connectTo(QString url, QString token) override;
    bool hasLocalParticipant() const override { return m_clientReady; }
    QCoro::Task<void> setMicrophoneEnabled(bool enabled) override;
    QCoro::Task<void> setCameraEnabled(bool enabled) override;
    QList<LiveRemoteParticipant> remoteParticipants() const override { return m_remotes; }
    QWidget* renderVideo(const QString& trackSid, QWidget* parent) override;
    QCoro::Task<void> disconnectFrom() override;

    // Waits for the page; a failure text, or empty once the client is ready.
    QCoro::Task<QString> whenReady();
    // The client's version once it is ready.
    const QString& clientVersion() const { return m_version; }
    LiveWebPage* page() const { return m_page.get(); }

    // Our text for a code the page answered with.
    static QString failureText(const QString& code);

private:
    enum class Op { Connect, Microphone, Camera, Disconnect };
    // Sends one request once the page is ready and waits for its answer; throws LiveRoomError.
    QCoro::Task<void> _call(Op op, bool on, QString url, QString token);
    void _readPeople(const QJsonArray& people);
    void _event(const QString& name);
    void _finish(int call, const QString& code);
    void _failAll(const QString& code);
    // The first outcome of loading holds.
    void _setReady(const QString& code);

    std::shared_ptr<QWebEngineProfile> m_profile; // outlives the page
    std::unique_ptr<LiveWebBridge> m_bridge;
    std::unique_ptr<QWebChannel> m_channel;
    std::unique_ptr<LiveWebPage> m_page;
    QPointer<QWebEngineView> m_view;
    std::optional<QString> m_readyCode; // a failure code, empty when ready; none while loading
    QList<Completion<QString>> m_readyWaiters;
    bool m_clientReady = false;
    QString m_version;
    QHash<int, Completion<QString>> m_calls;
    int m_lastCall = 0;
    QList<LiveRemoteParticipant> m_remotes;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
