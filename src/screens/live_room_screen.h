#pragma once

#include "core/async.h"
#include "platform/live_room.h"
#include "ui/page.h"

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace lumavo {

class Chip;
class LineHeightLabel;
class LiveVideoView;

// A live class joined as a LiveKit room: the token from the service, then the room, the teacher's video,
// who is present, the host's microphone and the leave button. Starts joining as soon as it is made.
class LiveRoomScreen : public Page {
    Q_OBJECT
public:
    // Longer than the room's client may take with the limits it is given, so a slow join that would
    // still succeed is not cut short.
    static constexpr int kConnectLimitMs = LiveConnectLimits::clientWorstCaseMs + 2000;
    static constexpr int kLeaveLimitMs = 3000;

    LiveRoomScreen(QString classId, QString title, bool isHost, QWidget* parent = nullptr);
    ~LiveRoomScreen() override;

    const QString& classId() const { return m_classId; }
    bool isHost() const { return m_isHost; }
    bool isConnected() const { return m_connected; }
    const QString& statusText() const { return m_status; }
    const std::optional<QString>& errorText() const { return m_error; }
    bool microphoneOn() const { return m_micOn; }
    LiveRoom* room() const { return m_room.get(); }

    // What a failure text may show of a room's own words: never the token nor the address's query.
    static QString _redacted(QString text, const QString& token, const QString& url);

    // Every way back (the back button, Esc, the leave button) leaves the room first, as the leave button
    // does: disconnect, waiting at most kLeaveLimitMs.
    QCoro::Task<bool> confirmLeave() override;

signals:
    // Each time a join has ended, either way.
    void joinFinished();

private:
    QCoro::Task<void> _join();
    QCoro::Task<std::optional<QString>> _publish(LiveRoom* room, LifeToken::Watch life, int join);
    QCoro::Task<void> _toggleMic();
    QCoro::Task<void> _disconnect();
    void _fail(const QString& error);
    // Releases the listener, then the room (which ends its connection).
    void _release();
    // Shows the state: the page is built once and its parts change in place.
    void _rebuild();
    QWidget* _buildConnected();
    QWidget* _buildWaiting();
    void _videoArea();
    void _participantStrip();
    void _restyle();

    QString m_classId;
    QString m_title;
    bool m_isHost;
    std::unique_ptr<QObject> m_listener; // the room's events reach the page through it
    std::unique_ptr<LiveRoom> m_room;
    QString m_status = QStringLiteral("正在连接课堂…");
    std::optional<QString> m_error;
    bool m_micOn = true;
    bool m_connected = false;
    bool m_reconnecting = false; // the room's client is winning a lost connection back
    bool m_micSwitching = false;
    bool m_leaving = false;
    int m_join = 0; // of the latest join; an earlier one stops at its next wait
    Chip* m_countChip = nullptr;
    QStackedWidget* m_faces = nullptr;
    QWidget* m_videoBox = nullptr;
    QWidget* m_videoOff = nullptr;
    QLabel* m_videoOffIcon = nullptr;
    LiveVideoView* m_video = nullptr;
    QWidget* m_strip = nullptr;
    QLabel* m_roomError = nullptr;
    QLabel* m_leavingLabel = nullptr;
    QToolButton* m_micButton = nullptr;
    QToolButton* m_leaveButton = nullptr;
    QLabel* m_waitIcon = nullptr;
    QLabel* m_statusLabel = nullptr;
    LineHeightLabel* m_errorLabel = nullptr;
    QPushButton* m_joinButton = nullptr;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
