/*
 * Runs a LiveKit room through a web page. The first outcome of loading (ready, failed or crashed)
 * is kept once in m_readyCode and handed to each waiter in whenReady(). Each operation goes
 * through _call(), which waits for readiness, numbers the request, keeps its completion in m_calls
 * and emits a bridge signal. The page's answer reaches _finish() under that number. Participant
 * lists and room events from the bridge become LiveRoom signals, and renderVideo() shows the page
 * itself in a view. A crash or the destructor fails every open call.
 */
#include "live_web/live_web_room.h"

#include "live_web/live_web_bridge.h"
#include "live_web/live_web_page.h"

#include <QDebug>
#include <QJsonObject>
#include <QUrl>
#include <QWebChannel>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace lumavo {

namespace {

// The code for calls failed by the destructor and for a room found destroyed after waiting.
const QString kGone = QStringLiteral("gone");

// People without video publications are left out, so someone joining or leaving without video is
// no video change.
QHash<QString, QList<LiveVideoPublication>> videoByIdentity(const QList<LiveRemoteParticipant>& people) {
    QHash<QString, QList<LiveVideoPublication>> video;
    for (const LiveRemoteParticipant& p : people)
        if (!p.videoPublications.isEmpty())
            video.insert(p.identity, p.videoPublications);
    return video;
}

// Awaits an answer without touching the room, which may be gone by then.
QCoro::Task<void> answered(Completion<QString> done) {
    // An empty code is success; any other code is thrown as its fixed text.
    const QString code = co_await done;
    if (!code.isEmpty())
        throw LiveRoomError(LiveWebRoom::failureText(code));
}

} // namespace

QString LiveWebRoom::failureText(const QString& code) {
    // Fixed texts: a LiveKit error can quote the server's reply, which is not ours to show.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("denied"), QStringLiteral("直播服务器拒绝了进入")},
        {QStringLiteral("unreachable"), QStringLiteral("无法连接直播服务器")},
        {QStringLiteral("internal"), QStringLiteral("直播服务器出错")},
        {QStringLiteral("cancelled"), QStringLiteral("连接已取消")},
        {QStringLiteral("left"), QStringLiteral("直播服务器结束了连接")},
        {QStringLiteral("timeout"), QStringLiteral("连接超时")},
        {QStringLiteral("websocket"), QStringLiteral("直播连接中断")},
        {QStringLiteral("notFound"), QStringLiteral("找不到直播服务")},
        {QStringLiteral("mediaDenied"), QStringLiteral("没有使用麦克风或摄像头的权限")},
        {QStringLiteral("mediaMissing"), QStringLiteral("找不到麦克风或摄像头")},
        {QStringLiteral("mediaBusy"), QStringLiteral("麦克风或摄像头无法打开")},
        {QStringLiteral("mediaFailed"), QStringLiteral("无法使用麦克风或摄像头")},
        {QStringLiteral("publish"), QStringLiteral("发布音视频失败")},
        {QStringLiteral("load"), QStringLiteral("直播组件无法加载")},
        {QStringLiteral("crashed"), QStringLiteral("直播组件意外退出")},
        {kGone, QStringLiteral("直播间已关闭")},
    };
    // A code not in the table gets the generic text, so every code the page sends still yields a
    // message.
    return texts.value(code, QStringLiteral("直播组件出错"));
}

LiveWebRoom::LiveWebRoom(std::shared_ptr<QWebEngineProfile> profile)
    : m_profile(std::move(profile)), m_bridge(std::make_unique<LiveWebBridge>()),
      m_channel(std::make_unique<QWebChannel>()), m_page(std::make_unique<LiveWebPage>(m_profile.get())) {
    m_page->setObjectName(QStringLiteral("liveWebPage"));
    // The page reaches the bridge under the name "bridge"; channel and bridge are in place before
    // the load at the end of the constructor.
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge.get());
    m_page->setWebChannel(m_channel.get());

    LiveWebBridge* bridge = m_bridge.get();
    connect(bridge, &LiveWebBridge::clientReady, this, [this](const QString& version) {
        // A readiness already settled (by a failed load or a crash) is not overturned by a late
        // report, and an empty version counts as a failed load.
        if (m_readyCode)
            return;
        if (version.isEmpty()) {
            _setReady(QStringLiteral("load"));
            return;
        }
        m_version = version;
        m_clientReady = true;
        qInfo().noquote() << "[live] LiveKit client" << version << "ready";
        _setReady(QString());
    });
    connect(bridge, &LiveWebBridge::callFinished, this, &LiveWebRoom::_finish);
    connect(bridge, &LiveWebBridge::participantsChanged, this, &LiveWebRoom::_readPeople);
    connect(bridge, &LiveWebBridge::eventArrived, this, &LiveWebRoom::_event);
    // A successful load is not readiness yet, which waits for the client's ready() report; only a
    // failed load settles it here.
    connect(m_page.get(), &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (!ok)
            _setReady(QStringLiteral("load"));
    });
    connect(m_page.get(), &QWebEnginePage::renderProcessTerminated, this, [this] {
        qWarning().noquote() << "[live] the room's page ended unexpectedly";
        // Open calls fail with the same code and the participant list empties. A disconnect is
        // reported only if the client had been ready, since otherwise no room was joined.
        const bool wasReady = m_clientReady;
        m_clientReady = false;
        _setReady(QStringLiteral("crashed"));
        _failAll(QStringLiteral("crashed"));
        m_remotes.clear();
        if (wasReady)
            emit roomDisconnected();
    });
    m_page->load(LiveWebPage::address());
}

LiveWebRoom::~LiveWebRoom() {
    // The token is reset before any completion fires, so a _call resuming from whenReady() finds
    // life.alive() false and throws instead of using the room's members.
    m_life.reset();
    _failAll(kGone);
    _setReady(kGone);
    // The view goes before its page, the page before its channel and its profile; closing the page ends the
    // room's connection.
    if (m_view) {
        // Its destroyed handler is cut first, so deleting the view here emits no renderStopped.
        disconnect(m_view, nullptr, this, nullptr);
        delete m_view.data();
    }
    m_page.reset();
    m_channel.reset();
    m_bridge.reset();
}

void LiveWebRoom::_setReady(const QString& code) {
    if (m_readyCode)
        return;
    m_readyCode = code;
    // The waiter list is taken out before the loop, so the loop walks a list that nothing else
    // holds while waiters are completed.
    for (Completion<QString> waiter : std::exchange(m_readyWaiters, {}))
        waiter.complete(code);
}

QCoro::Task<QString> LiveWebRoom::whenReady() {
    QString code;
    // Once settled, the stored code is used at once without suspending.
    if (m_readyCode) {
        code = *m_readyCode;
    } else {
        // Each waiter has its own completion; the room may be gone when it resumes.
        Completion<QString> ready;
        m_readyWaiters.append(ready);
        code = co_await ready;
    }
    // An empty code means ready and yields an empty string; any other code becomes its text.
    co_return code.isEmpty() ? QString() : failureText(code);
}

QCoro::Task<void> LiveWebRoom::connectTo(QString url, QString token) {
    // Out of everything the page logs from now on: the token, and the address's query.
    const QString query = QUrl(url).query(QUrl::FullyEncoded);
    m_page->setSecrets({token, query, QUrl(url).query(QUrl::PrettyDecoded)});
    co_await _call(Op::Connect, true, std::move(url), std::move(token));
}

QCoro::Task<void> LiveWebRoom::setMicrophoneEnabled(bool enabled) {
    co_await _call(Op::Microphone, enabled, {}, {});
}

QCoro::Task<void> LiveWebRoom::setCameraEnabled(bool enabled) {
    co_await _call(Op::Camera, enabled, {}, {});
}

QCoro::Task<void> LiveWebRoom::disconnectFrom() {
    // Before the client is ready there is no room to leave, so this returns at once without
    // waiting for the page.
    if (!m_clientReady)
        co_return;
    // A failed disconnect is only logged, never thrown to the caller.
    try {
        co_await _call(Op::Disconnect, false, {}, {});
    } catch (const LiveRoomError& e) {
        qInfo().noquote() << "[live] disconnect:" << e.text();
    }
}

QCoro::Task<void> LiveWebRoom::_call(Op op, bool on, QString url, QString token) {
    const LifeToken::Watch life = m_life.watch();
    const QString notReady = co_await whenReady();
    // After destruction only failureText(), a static, is used.
    if (!life.alive())
        throw LiveRoomError(failureText(kGone));
    if (!notReady.isEmpty())
        throw LiveRoomError(notReady);
    // The page can crash after readiness settled as success; m_readyCode then stays empty while
    // m_clientReady is false.
    if (!m_clientReady) // its page ended since
        throw LiveRoomError(failureText(QStringLiteral("crashed")));
    // Numbers start at 1 and only grow, so each answer finds its own completion.
    const int call = ++m_lastCall;
    Completion<QString> done;
    m_calls.insert(call, done);
    switch (op) {
    case Op::Connect:
        emit m_bridge->connectRequested(
            call, url, token,
            QJsonObject{{QStringLiteral("websocketTimeout"), LiveConnectLimits::websocketMs},
                        {QStringLiteral("peerConnectionTimeout"), LiveConnectLimits::peerConnectionMs},
                        {QStringLiteral("maxRetries"), LiveConnectLimits::maxRetries}});
        break;
    case Op::Microphone:
        emit m_bridge->microphoneRequested(call, on);
        break;
    case Op::Camera:
        emit m_bridge->cameraRequested(call, on);
        break;
    case Op::Disconnect:
        emit m_bridge->disconnectRequested(call);
        break;
    }
    // Awaited through the free answered(), which touches no member, because the room may be
    // destroyed before the page answers.
    co_await answered(done);
}

void LiveWebRoom::_finish(int call, const QString& code) {
    // The entry is removed, so a later _failAll() does not complete this call a second time.
    Completion<QString> done = m_calls.take(call);
    done.complete(code);
}

void LiveWebRoom::_failAll(const QString& code) {
    // Taken out before completing, so m_calls is already empty when any waiter resumes.
    const QHash<int, Completion<QString>> calls = std::exchange(m_calls, {});
    for (Completion<QString> done : calls)
        done.complete(code);
}

void LiveWebRoom::_readPeople(const QJsonArray& people) {
    // Whether video changed is judged by identity in a hash, so a new order of people alone is no
    // change.
    QList<LiveRemoteParticipant> remotes;
    for (const QJsonValue& v : people) {
        // Missing fields read as empty strings or false, and an entry that is not an object gives
        // a participant with no identity.
        const QJsonObject p = v.toObject();
        LiveRemoteParticipant person;
        person.identity = p.value(QStringLiteral("identity")).toString();
        person.name = p.value(QStringLiteral("name")).toString();
        for (const QJsonValue& pv : p.value(QStringLiteral("video")).toArray()) {
            const QJsonObject o = pv.toObject();
            LiveVideoPublication pub;
            pub.trackSid = o.value(QStringLiteral("sid")).toString();
            pub.subscriptionAllowed = o.value(QStringLiteral("allowed")).toBool();
            pub.hasTrack = o.value(QStringLiteral("track")).toBool();
            pub.muted = o.value(QStringLiteral("muted")).toBool();
            person.videoPublications.append(pub);
        }
        remotes.append(person);
    }
    // The page reports every change; one in who publishes what video is an event of its own.
    const bool videoChanged = videoByIdentity(remotes) != videoByIdentity(m_remotes);
    m_remotes = remotes;
    if (videoChanged)
        emit videoPublicationsChanged();
}

// Both connected and reconnected emit roomConnected; names not listed here are ignored.
void LiveWebRoom::_event(const QString& name) {
    if (name == u"connected" || name == u"reconnected")
        emit roomConnected();
    else if (name == u"reconnecting")
        emit roomReconnecting();
    else if (name == u"disconnected")
        emit roomDisconnected();
    else if (name == u"participantConnected")
        emit participantConnected();
    else if (name == u"participantDisconnected")
        emit participantDisconnected();
}

QWidget* LiveWebRoom::renderVideo(const QString& trackSid, QWidget* parent) {
    // Only a track in the last participant list with hasTrack set can be shown, and only while the
    // client is ready; otherwise the result is nullptr.
    bool present = false;
    for (const LiveRemoteParticipant& p : m_remotes)
        for (const LiveVideoPublication& v : p.videoPublications)
            present = present || (v.trackSid == trackSid && v.hasTrack);
    if (!present || !m_clientReady)
        return nullptr;
    // One page, so one picture: a view still showing it gives it up.
    auto* view = new QWebEngineView(parent);
    view->setObjectName(QStringLiteral("liveWebVideo"));
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setPage(m_page.get());
    // m_view follows the newest view only; the destroyed handler below relies on that to tell
    // whether a view was replaced.
    m_view = view;
    connect(view, &QObject::destroyed, this, [this] {
        if (m_view.isNull()) // not replaced by a newer view
            emit m_bridge->renderStopped();
    });
    emit m_bridge->renderRequested(trackSid);
    return view;
}

} // namespace lumavo
