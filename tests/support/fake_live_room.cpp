/*
 * Each room operation records a call text and goes through start(), which either settles it at
 * once or parks it in m_held until finish(). Settling runs the success step only when the failure
 * text is empty, then completes the Completion with that text. await() turns a non-empty text into
 * LiveRoomError. Room events go out through emitLater, so listeners hear them on a later
 * event-loop turn. FakeLiveRooms makes rooms, applies prepare to each one and tracks them through
 * QPointer so it can count those still alive.
 */
#include "support/fake_live_room.h"

#include <QLabel>

namespace lumavo::test {

// Held operations complete with a non-empty text, so their awaiting coroutines throw rather than
// wait forever.
FakeLiveRoom::~FakeLiveRoom() {
    // Whoever still waits hears that the room is gone.
    for (Held& h : m_held)
        h.done.complete(QStringLiteral("房间已释放"));
}

Completion<QString> FakeLiveRoom::start(const QString& op, std::function<void()> onSuccess) {
    Completion<QString> done;
    if (hold.contains(op))
        m_held.append({op, done, std::move(onSuccess)});
    else
        settle(done, failures.value(op), onSuccess);
    return done;
}

void FakeLiveRoom::settle(Completion<QString> done, const QString& failure,
                          const std::function<void()>& onSuccess) {
    // The success step runs before the completion, so state such as connected is already set when
    // the Completion completes.
    if (failure.isEmpty() && onSuccess)
        onSuccess();
    done.complete(failure);
}

bool FakeLiveRoom::finish(const QString& op, const QString& failure) {
    // Scans from the front, so when two "connect" operations are held, the one started first is
    // finished.
    for (qsizetype i = 0; i < m_held.size(); ++i) {
        if (m_held[i].op != op)
            continue;
        Held h = m_held.takeAt(i);
        settle(h.done, failure, h.onSuccess);
        return true;
    }
    return false;
}

int FakeLiveRoom::heldCount(const QString& op) const {
    return int(std::count_if(m_held.begin(), m_held.end(), [&](const Held& h) { return h.op == op; }));
}

QCoro::Task<void> FakeLiveRoom::await(Completion<QString> done) {
    const QString failure = co_await done;
    if (!failure.isEmpty())
        throw LiveRoomError(failure);
}

void FakeLiveRoom::emitLater(void (LiveRoom::*signal)()) {
    QMetaObject::invokeMethod(
        this, [this, signal] { emit(this->*signal)(); }, Qt::QueuedConnection);
}

QCoro::Task<void> FakeLiveRoom::connectTo(QString url, QString token) {
    calls << QStringLiteral("connect %1 %2").arg(url, token);
    // Connection state and roomConnected follow only success; a failed or still-held connect
    // leaves connected false.
    return await(start(QStringLiteral("connect"), [this] {
        local = true;
        connected = true;
        emitLater(&LiveRoom::roomConnected);
    }));
}

QCoro::Task<void> FakeLiveRoom::setMicrophoneEnabled(bool enabled) {
    calls << (enabled ? QStringLiteral("microphone on") : QStringLiteral("microphone off"));
    return await(start(QStringLiteral("microphone"), {}));
}

QCoro::Task<void> FakeLiveRoom::setCameraEnabled(bool enabled) {
    calls << (enabled ? QStringLiteral("camera on") : QStringLiteral("camera off"));
    return await(start(QStringLiteral("camera"), {}));
}

QWidget* FakeLiveRoom::renderVideo(const QString& trackSid, QWidget* parent) {
    rendered << trackSid;
    if (!renderable)
        return nullptr;
    auto* view = new QLabel(trackSid, parent);
    view->setObjectName(QStringLiteral("fakeVideo"));
    return view;
}

QCoro::Task<void> FakeLiveRoom::disconnectFrom() {
    calls << QStringLiteral("disconnect");
    return await(start(QStringLiteral("disconnect"), [this] { dropConnection(); }));
}

void FakeLiveRoom::addRemote(const LiveRemoteParticipant& participant) {
    // Removing first turns a repeated identity into a replacement: participantDisconnected, then
    // participantConnected, with a single entry kept.
    removeRemote(participant.identity);
    remotes.append(participant);
    emitLater(&LiveRoom::participantConnected);
}

void FakeLiveRoom::removeRemote(const QString& identity) {
    const auto n = remotes.removeIf([&](const LiveRemoteParticipant& p) { return p.identity == identity; });
    if (n > 0)
        emitLater(&LiveRoom::participantDisconnected);
}

void FakeLiveRoom::setVideo(const QString& identity, const QList<LiveVideoPublication>& video) {
    for (LiveRemoteParticipant& p : remotes)
        if (p.identity == identity)
            p.videoPublications = video;
    // Emits even when no participant has that identity.
    emitLater(&LiveRoom::videoPublicationsChanged);
}

void FakeLiveRoom::dropConnection() {
    if (!connected)
        return;
    connected = false;
    reconnecting = false;
    local = false;
    emitLater(&LiveRoom::roomDisconnected);
}

void FakeLiveRoom::loseConnection() {
    // Ignored when not connected or already reconnecting, so roomReconnecting fires once for each
    // loss.
    if (!connected || reconnecting)
        return;
    reconnecting = true;
    emitLater(&LiveRoom::roomReconnecting);
}

void FakeLiveRoom::winBack() {
    if (!reconnecting)
        return;
    reconnecting = false;
    emitLater(&LiveRoom::roomConnected);
}

QCoro::Task<bool> FakeLiveRooms::warmUp() {
    ++warmUpCalls;
    co_return backend;
}

std::unique_ptr<LiveRoom> FakeLiveRooms::createRoom() {
    if (!backend)
        return nullptr;
    auto room = std::make_unique<FakeLiveRoom>();
    ++created;
    if (prepare)
        prepare(*room);
    m_rooms.append(room.get());
    return room;
}

int FakeLiveRooms::alive() const {
    // Released rooms leave null QPointers in m_rooms, and this count skips them.
    return int(std::count_if(m_rooms.begin(), m_rooms.end(), [](const auto& r) { return !r.isNull(); }));
}

} // namespace lumavo::test
