/*
 * Exercises the live room screen. The screen asks the service for a join token, checks the
 * returned address, connects a room through the platform's fake room backend, then publishes or
 * mutes the microphone and camera. Each test registers the token reply with serve and creates a
 * Shown page, whose construction starts the join; joinFinished is counted so tests can wait for
 * the n-th join. The fake rooms record every call, can hold a named call until finish releases it,
 * can fail named calls, and can simulate losing, winning back and dropping the connection. Tests
 * read the page's status and error text and its two faces, and check how leaving, closing and
 * rejoining release rooms, with the fake clock driving each time limit.
 */
#include "screens/live_room_screen.h"
#include "services/live_room_service.h"
#include "support/device_token.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/test_platform.h"
#include "ui/app_bar.h"
#include "ui/chip.h"
#include "ui/line_height_label.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar.h"
#include "widgets/live_video_view.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

namespace {

const QString kToken = QStringLiteral("/api/v1/live/room/c1/token");
const QString kHostToken = QStringLiteral("/api/v1/live/room/c1/host-token");
// A granted reply carrying a token and a room address; tests compare the first room call against
// these two values.
const QByteArray kGranted =
    "{\"ok\":true,\"token\":\"tok-secret\",\"wsUrl\":\"wss://live.example/rtc?access=abc\"}";
// The text that a 410 with a JSON body must produce.
const QString kEnded = QStringLiteral("这场直播已结束，回放上传后可在课堂列表观看。");

// The room page above a first page, in a shown window; joining starts as it is made.
struct Shown {
    NavigationStack stack;
    QPointer<LiveRoomScreen> page;
    // Counts joinFinished emissions so tests can wait on them.
    int joins = 0;
    explicit Shown(bool host = false, const QString& classId = QStringLiteral("c1")) {
        stack.resize(420, 800);
        stack.push(new QWidget);
        page = new LiveRoomScreen(classId, QStringLiteral("晨读"), host);
        // Connected straight after construction, before the stack shows the page. The lambda
        // captures this, so a Shown has to stay where it was built, which it does as a local in
        // every test here.
        QObject::connect(page, &LiveRoomScreen::joinFinished, [this] { ++joins; });
        stack.push(page);
        stack.show();
    }
    bool waitJoins(int n) {
        // True once at least n joins have finished, so waiting for 1 also passes after a later
        // second join.
        return TestPlatform::spinUntil([&] { return joins >= n; });
    }
    template <typename T> T* find(const char* name) const { return page->findChild<T*>(QLatin1String(name)); }
    // The connected face is index 1 of the page's first stacked widget.
    bool connectedFace() const { return page->findChild<QStackedWidget*>()->currentIndex() == 1; }
    QString error() const { return page->errorText().value_or(QStringLiteral("<none>")); }
};

// Registers a POST reply at the given path, which defaults to the participant token path, and
// returns the service so tests can count requests or stall them.
FakeService& serve(TestPlatform& p, const FakeReply& reply, const QString& path = kToken) {
    FakeService& s = p.startService();
    s.on("POST", path, reply);
    return s;
}

// The host joins, and publishing the camera fails.
void hostWithBusyCamera(TestPlatform& p) {
    serve(p, FakeReply::json(200, kGranted), kHostToken);
    // prepare runs on each fake room as it is made, so every room in a test that calls this fails
    // to publish the camera.
    p.liveRooms.prepare = [](FakeLiveRoom& r) {
        r.failures[QStringLiteral("camera")] = QStringLiteral("camera busy");
    };
}

} // namespace

class TestLiveRoomScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    void cleanup() { flushPostedEvents(); }

    void tokenRequest_data() {
        QTest::addColumn<bool>("host");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("path");
        QTest::newRow("participant") << false << true << kToken;
        QTest::newRow("host") << true << true << kHostToken;
        QTest::newRow("participant without a token") << false << false << kToken;
        QTest::newRow("host without a token") << true << false << kHostToken;
    }
    void tokenRequest() {
        QFETCH(bool, host);
        QFETCH(bool, loggedIn);
        QFETCH(QString, path);
        TestPlatform p;
        FakeService& s = serve(p, FakeReply::json(200, kGranted), path);
        // logIn stores a token for the device id; without it the expected token is empty.
        const QString token = loggedIn ? logIn(p, QStringLiteral("device-1")) : QString();
        Shown w(host);
        QVERIFY(w.waitJoins(1));
        QCOMPARE(s.count(path), 1);
        const RecordedRequest r = s.requestsTo(path).first();
        QCOMPARE(r.method, QByteArray("POST"));
        // Both sides are trimmed, so a request without a login may send "Bearer" with or without a
        // trailing space.
        QCOMPARE(r.header("Authorization").trimmed(), ("Bearer " + token.toUtf8()).trimmed());
        QVERIFY(r.header("Authorization").startsWith("Bearer"));
        // The token request is a bare POST with no body and no content type.
        QVERIFY(!r.hasHeader("Content-Type"));
        QVERIFY(r.body.isEmpty());
        QVERIFY(w.page->isConnected());
        // The client's first call connects to the granted address with the granted token.
        QCOMPARE(p.liveRooms.last()->calls.first(),
                 QStringLiteral("connect wss://live.example/rtc?access=abc tok-secret"));
    }

    void classIdIsOnePathSegment() {
        TestPlatform p;
        FakeService& s = p.startService();
        // The fake service shows the path decoded: a "?" sent as is would have begun a query.
        s.on("POST", QStringLiteral("/api/v1/live/room/a/b?c/token"), FakeReply::json(200, kGranted));
        Shown w(false, QStringLiteral("a/b?c"));
        QVERIFY(w.waitJoins(1));
        QVERIFY(w.page->isConnected());
        // The "?" inside the id was encoded into the path, so the request carries no query.
        QCOMPARE(s.requests().last().query, QString());
        // Worked example: the id "../x y" becomes the single segment "..%2Fx%20y", and passing
        // true selects the host-token path.
        QCOMPARE(LiveRoomService::_tokenUrl(QStringLiteral("https://o"), QStringLiteral("../x y"), true),
                 QStringLiteral("https://o/api/v1/live/room/..%2Fx%20y/host-token"));
    }

    void replies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("json");
        QTest::addColumn<QString>("error");
        QTest::newRow("410 with JSON") << 410 << QByteArray(R"({"ok":false})") << true << kEnded;
        // A 410 that is not JSON counts as an unreadable reply, not as the ended-class text.
        QTest::newRow("410 not JSON")
            << 410 << QByteArray("Gone: class c1 ended at 10:00") << false << "连接失败：服务器回复无法读取";
        // A non-200 JSON reply names its status code, and the detail message is not shown.
        QTest::newRow("403") << 403 << QByteArray(R"({"ok":false,"detail":"not yours"})") << true
                             << "无法进入课堂（403）";
        QTest::newRow("500 with JSON") << 500 << QByteArray("{}") << true << "无法进入课堂（500）";
        // ok must be the boolean true for a 200 to count; false here, and the string "true" in the
        // next row, both give the same refusal with the status.
        QTest::newRow("ok false") << 200 << QByteArray("{\"ok\":false,\"token\":\"t\",\"wsUrl\":\"wss://h\"}")
                                  << true << "无法进入课堂（200）";
        QTest::newRow("ok as text") << 200
                                    << QByteArray("{\"ok\":\"true\",\"token\":\"t\",\"wsUrl\":\"wss://h\"}")
                                    << true << "无法进入课堂（200）";
        // A granted reply that lacks the token, or whose wsUrl is not a string, counts as
        // incomplete.
        QTest::newRow("token missing") << 200 << QByteArray("{\"ok\":true,\"wsUrl\":\"wss://h\"}") << true
                                       << "连接失败：服务器回复不完整";
        QTest::newRow("wsUrl a number") << 200 << QByteArray(R"({"ok":true,"token":"t","wsUrl":7})") << true
                                        << "连接失败：服务器回复不完整";
        // Plain ws to a host that is not loopback is refused as an invalid address.
        QTest::newRow("ws to another host")
            << 200 << QByteArray("{\"ok\":true,\"token\":\"t\",\"wsUrl\":\"ws://h\"}") << true
            << "连接失败：直播服务器地址无效";
        // A JSON array is unreadable because the reply must be an object.
        QTest::newRow("array body") << 200 << QByteArray(R"([true])") << true
                                    << "连接失败：服务器回复无法读取";
    }
    void replies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, json);
        QFETCH(QString, error);
        TestPlatform p;
        serve(p, json ? FakeReply::json(status, body) : FakeReply::text(status, body));
        Shown w;
        QVERIFY(w.waitJoins(1));
        QCOMPARE(w.error(), error);
        // After any failed reply, the page stays on its joining face: no room is made, the status
        // line is empty and hidden, and the join button shows the participant's label again.
        QCOMPARE(w.page->statusText(), QString());
        QVERIFY(!w.page->isConnected());
        QCOMPARE(p.liveRooms.created, 0);
        QCOMPARE(w.find<LineHeightLabel>("roomErrorText")->text(), error);
        QVERIFY(!w.find<QLabel>("roomStatus")->isVisible());
        QVERIFY(w.find<QPushButton>("joinRoomButton")->isVisible());
        QCOMPARE(w.find<QPushButton>("joinRoomButton")->text(), QStringLiteral("进入课堂"));
    }

    // The client takes an http(s) address as its ws(s) form; plain ws and http stay on this machine.
    void roomAddresses_data() {
        QTest::addColumn<QString>("wsUrl");
        QTest::addColumn<QString>("connectsTo"); // empty: refused
        QTest::newRow("https as wss") << "https://live.example/rtc?access=abc"
                                      << "wss://live.example/rtc?access=abc";
        // The scheme is matched regardless of case and comes out in lower case, while the host and
        // port keep theirs.
        QTest::newRow("HTTPS in capitals") << "HTTPS://Live.Example:7443"
                                           << "wss://Live.Example:7443";
        QTest::newRow("wss as it is") << "wss://live.example"
                                      << "wss://live.example";
        // The port and the trailing slash are kept as given.
        QTest::newRow("http on loopback as ws") << "http://127.0.0.1:7880/"
                                                << "ws://127.0.0.1:7880/";
        QTest::newRow("ws on loopback") << "ws://localhost:7880"
                                        << "ws://localhost:7880";
        QTest::newRow("http elsewhere") << "http://live.example"
                                        << "";
        QTest::newRow("ws elsewhere") << "ws://10.0.0.2"
                                      << "";
        // An https address with an empty host is refused.
        QTest::newRow("https without a host") << "https:///rtc"
                                              << "";
        QTest::newRow("another scheme") << "ftp://live.example"
                                        << "";
    }
    void roomAddresses() {
        QFETCH(QString, wsUrl);
        QFETCH(QString, connectsTo);
        TestPlatform p;
        serve(p, FakeReply::json(
                     200, QStringLiteral(R"({"ok":true,"token":"t","wsUrl":"%1"})").arg(wsUrl).toUtf8()));
        Shown w;
        QVERIFY(w.waitJoins(1));
        // A refused address ends the join with the invalid-address error before any room is
        // created.
        if (connectsTo.isEmpty()) {
            QCOMPARE(w.error(), QStringLiteral("连接失败：直播服务器地址无效"));
            QCOMPARE(p.liveRooms.created, 0);
            return;
        }
        QVERIFY(w.page->isConnected());
        QCOMPARE(p.liveRooms.last()->calls.first(), QStringLiteral("connect %1 t").arg(connectsTo));
    }

    void loopbackWsIsAllowed() {
        QVERIFY(LiveRoomService::_roomAddressAllowed(QStringLiteral("ws://127.0.0.1:7880")));
        QVERIFY(LiveRoomService::_roomAddressAllowed(QStringLiteral("ws://localhost:7880/rtc")));
        // IPv6 loopback in brackets also counts, and wss in capitals is allowed for any host.
        QVERIFY(LiveRoomService::_roomAddressAllowed(QStringLiteral("ws://[::1]:7880")));
        QVERIFY(LiveRoomService::_roomAddressAllowed(QStringLiteral("WSS://live.example")));
        QVERIFY(!LiveRoomService::_roomAddressAllowed(QStringLiteral("ws://10.0.0.2")));
        // A secure address still needs a host, and an empty string is refused.
        QVERIFY(!LiveRoomService::_roomAddressAllowed(QStringLiteral("wss:///rtc")));
        QVERIFY(!LiveRoomService::_roomAddressAllowed(QString()));
    }

    void transportFailures() {
        TestPlatform p;
        // The service closes the connection without answering.
        FakeService& s = serve(p, FakeReply::close());
        {
            Shown w;
            QVERIFY(w.waitJoins(1));
            QCOMPARE(w.error(), QStringLiteral("连接失败：无法连接服务器"));
        }
        // The first page ended with its scope, and its posted events are drained before the second
        // page starts.
        flushPostedEvents();
        // Replaces the close reply, so the second page's request is held until the fake clock
        // passes the request limit.
        s.on("POST", kToken, FakeReply::stall());
        Shown w;
        QVERIFY(TestPlatform::spinUntil([&] { return s.stalledCount() == 1; }));
        // kLimit is a chrono duration; count() turns it into the plain number the fake clock
        // advances by.
        p.clock.advance(LiveRoomService::kLimit.count());
        QVERIFY(w.waitJoins(1));
        QCOMPARE(w.error(), QStringLiteral("连接失败：请求超时"));
    }

    void participantJoinsWithBothOff() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        Shown w;
        // The connecting status is set as the page is made, before the token request has been
        // answered.
        QCOMPARE(w.page->statusText(), QStringLiteral("正在连接课堂…"));
        QCOMPARE(w.find<QLabel>("roomStatus")->text(), QStringLiteral("正在连接课堂…"));
        QVERIFY(w.waitJoins(1));
        // A participant connects, then switches off the microphone and then the camera, in that
        // order.
        QCOMPARE(p.liveRooms.last()->calls,
                 QStringList({"connect wss://live.example/rtc?access=abc tok-secret", "microphone off",
                              "camera off"}));
        QVERIFY(w.page->isConnected());
        QVERIFY(w.connectedFace());
        QCOMPARE(w.page->statusText(), QStringLiteral("已连接"));
        QVERIFY(!w.page->errorText());
        // The microphone button is hidden for participants.
        QVERIFY(!w.find<QToolButton>("micButton")->isVisible());
        QCOMPARE(w.find<QToolButton>("leaveButton")->toolTip(), QStringLiteral("离开课堂"));
        auto* chip = w.find<Chip>("onlineCount");
        QVERIFY(chip->isVisible());
        // The count includes the user, so one means nobody else is in the room.
        QCOMPARE(chip->text(), QStringLiteral("在线 1 人"));
        QVERIFY(w.find<QWidget>("videoOff")->isVisible());
        // With no remote video, the placeholder and its text are shown.
        QCOMPARE(w.find<QLabel>("videoOffText")->text(), QStringLiteral("老师视频未开启（当前为音频课堂）"));
        QCOMPARE(w.page->appBar()->title(), QStringLiteral("晨读"));
    }

    void hostPublishesAndSwitchesTheMicrophone() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted), kHostToken);
        Shown w(true);
        // A host's join button carries a different label from a participant's.
        QCOMPARE(w.find<QPushButton>("joinRoomButton")->text(), QStringLiteral("开始直播"));
        QVERIFY(w.waitJoins(1));
        FakeLiveRoom* room = p.liveRooms.last();
        // After connecting, a host switches on both the microphone and the camera.
        QCOMPARE(room->calls.mid(1), QStringList({"microphone on", "camera on"}));
        auto* mic = w.find<QToolButton>("micButton");
        QVERIFY(mic->isVisible());
        QVERIFY(w.page->microphoneOn());
        QCOMPARE(mic->toolTip(), QStringLiteral("关闭麦克风"));

        // The flag flips only once the switch has worked, and one switch runs at a time.
        room->hold << QStringLiteral("microphone");
        QTest::mouseClick(mic, Qt::LeftButton);
        // While the held switch runs, the button is disabled, so the second click below sends
        // nothing.
        QVERIFY(!mic->isEnabled());
        QTest::mouseClick(mic, Qt::LeftButton);
        QCOMPARE(room->calls.last(), QStringLiteral("microphone off"));
        // Four calls: connect, microphone on, camera on, and the single microphone off.
        QCOMPARE(room->calls.size(), 4);
        QVERIFY(w.page->microphoneOn());
        // finish releases the held call, after which the flag flips and the tooltip changes.
        QVERIFY(room->finish(QStringLiteral("microphone")));
        QVERIFY(TestPlatform::spinUntil([&] { return !w.page->microphoneOn(); }));
        QVERIFY(mic->isEnabled());
        QCOMPARE(mic->toolTip(), QStringLiteral("打开麦克风"));

        room->hold.clear();
        // A failing switch leaves the flag as it was, enables the button again and reports the
        // failure in a snack bar.
        room->failures[QStringLiteral("microphone")] = QStringLiteral("device busy");
        QTest::mouseClick(mic, Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return mic->isEnabled(); }));
        QVERIFY(!w.page->microphoneOn());
        QCOMPARE(SnackBar::current(w.page)->text(), QStringLiteral("麦克风切换失败"));
    }

    void videoAreaAndParticipants() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        Shown w;
        QVERIFY(w.waitJoins(1));
        FakeLiveRoom* room = p.liveRooms.last();
        // Each track is a sid followed by flags which, going by the later tests, mean permitted,
        // subscribed and muted; a participant with only a muted track gives no video view.
        room->addRemote({"t1", "王老师", {{"v-muted", true, true, true}}});
        QVERIFY(TestPlatform::spinUntil([&] { return w.find<Chip>("onlineCount")->text() == u"在线 2 人"; }));
        QVERIFY(w.find<QWidget>("videoOff")->isVisible());
        QVERIFY(!w.find<LiveVideoView>("liveVideoView"));
        // One participant has only a denied track and an unsubscribed track, and the other has a
        // usable one; the usable track is the one picked.
        room->addRemote(
            {"s1", "", {{"v-denied", false, true, false}, {"v-unsubscribed", true, false, false}}});
        room->addRemote({"s2", "小李", {{"v-ok", true, true, false}}});
        QVERIFY(TestPlatform::spinUntil([&] { return w.find<Chip>("onlineCount")->text() == u"在线 4 人"; }));
        auto* view = w.find<LiveVideoView>("liveVideoView");
        QVERIFY(view);
        QCOMPARE(view->publication().trackSid, QStringLiteral("v-ok"));
        QVERIFY(view->renderer());
        QVERIFY(!w.find<QWidget>("videoOff")->isVisible());
        QStringList names;
        for (QLabel* l : w.page->findChildren<QLabel*>("participantName"))
            names << l->text();
        // Names follow the order of joining, and a participant with an empty name is shown by
        // their identity.
        QCOMPARE(names, QStringList({"王老师", "s1", "小李"}));
        // Another event keeps the same view.
        room->addRemote({"s3", "小张", {}});
        QVERIFY(TestPlatform::spinUntil([&] { return w.find<Chip>("onlineCount")->text() == u"在线 5 人"; }));
        QCOMPARE(w.find<LiveVideoView>("liveVideoView"), view);
        // The new participant caused no second render of the same track.
        QCOMPARE(room->rendered, QStringList({"v-ok"}));
        room->removeRemote(QStringLiteral("s2"));
        // Removing the participant whose track is shown takes the view away again.
        QVERIFY(TestPlatform::spinUntil([&] { return !w.find<LiveVideoView>("liveVideoView"); }));
        QVERIFY(w.find<QWidget>("videoOff")->isVisible());
    }

    void unrenderableVideoSaysSo() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        p.liveRooms.prepare = [](FakeLiveRoom& r) {
            // With rendering unavailable, the page says so in place of a view.
            r.renderable = false;
            r.remotes = {{"t1", "王老师", {{"v1", true, true, false}}}};
        };
        Shown w;
        QVERIFY(w.waitJoins(1));
        QCOMPARE(w.find<QLabel>("videoUnavailable")->text(), QStringLiteral("视频渲染不可用"));
    }

    // Our limit lets the client use every limit it is given (and the ones it has of its own) first.
    void connectWaitsAsLongAsTheClientMay() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        p.liveRooms.prepare = [](FakeLiveRoom& r) { r.hold << QStringLiteral("connect"); };
        Shown w;
        QVERIFY(TestPlatform::spinUntil([&] { return p.liveRooms.created == 1; }));
        // Advancing by the client's own worst case must not end the join, because the page's own
        // limit is longer.
        p.clock.advance(LiveConnectLimits::clientWorstCaseMs);
        QCoreApplication::processEvents();
        QCOMPARE(w.joins, 0);
        QVERIFY(p.liveRooms.last()->finish(QStringLiteral("connect")));
        QVERIFY(w.waitJoins(1));
        QVERIFY(w.page->isConnected());
        QVERIFY(!w.page->errorText());
        // Checks the ordering this test relies on: if the page's limit were not longer, the
        // advance above would already have ended the join.
        QVERIFY(LiveRoomScreen::kConnectLimitMs > LiveConnectLimits::clientWorstCaseMs);
    }

    // Teachers turn their camera on and off while the class runs: the video follows each change of the
    // publications, not only somebody joining or leaving.
    void videoFollowsPublicationChanges() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        Shown w;
        QVERIFY(w.waitJoins(1));
        FakeLiveRoom* room = p.liveRooms.last();
        room->addRemote({"t1", "王老师", {}});
        QVERIFY(TestPlatform::spinUntil([&] { return w.find<Chip>("onlineCount")->text() == u"在线 2 人"; }));
        // Reads the video area as one value: empty for the placeholder alone, the track sid for a
        // view alone, and marker strings when both or neither are shown.
        auto shown = [&]() -> QString {
            auto* view = w.find<LiveVideoView>("liveVideoView");
            if (w.find<QWidget>("videoOff")->isVisible())
                return view ? QStringLiteral("<both>") : QString();
            return view ? view->publication().trackSid : QStringLiteral("<nothing>");
        };
        // Published, then subscribed a moment later.
        room->setVideo(QStringLiteral("t1"), {{"v1", true, false, false}});
        // The event loop is drained, so the check sees any view that a published but unsubscribed
        // track might have made.
        flushPostedEvents();
        QCOMPARE(shown(), QString());
        room->setVideo(QStringLiteral("t1"), {{"v1", true, true, false}});
        QVERIFY(TestPlatform::spinUntil([&] { return shown() == u"v1"; }));
        // Muted: the picture goes, the placeholder comes back.
        room->setVideo(QStringLiteral("t1"), {{"v1", true, true, true}});
        QVERIFY(TestPlatform::spinUntil([&] { return shown().isEmpty(); }));
        room->setVideo(QStringLiteral("t1"), {{"v1", true, true, false}});
        QVERIFY(TestPlatform::spinUntil([&] { return shown() == u"v1"; }));
        // Permission withdrawn, then a second camera alone.
        room->setVideo(QStringLiteral("t1"), {{"v1", false, true, false}, {"v2", true, true, false}});
        QVERIFY(TestPlatform::spinUntil([&] { return shown() == u"v2"; }));
        // Unpublished.
        room->setVideo(QStringLiteral("t1"), {});
        QVERIFY(TestPlatform::spinUntil([&] { return shown().isEmpty(); }));
        // Each time the picture comes back it is rendered anew: v1 twice around the mute, then v2.
        QCOMPARE(room->rendered, QStringList({"v1", "v1", "v2"}));
        // Changes to publications leave the participant count alone.
        QCOMPARE(w.find<Chip>("onlineCount")->text(), QStringLiteral("在线 2 人"));
    }

    void connectFailureHidesTheSecrets() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        p.liveRooms.prepare = [](FakeLiveRoom& r) {
            r.failures[QStringLiteral("connect")] = QStringLiteral(
                "could not establish signal connection: wss://live.example/rtc?access=abc (tok-secret)");
        };
        Shown w;
        QVERIFY(w.waitJoins(1));
        // The client's message appears after the prefix, with the token and the address's query
        // string cut out.
        QVERIFY(w.error().startsWith(QStringLiteral("连接失败：could not establish")));
        QVERIFY(!w.error().contains(QStringLiteral("tok-secret")));
        QVERIFY(!w.error().contains(QStringLiteral("access=abc")));
        // A failed connect releases its room.
        QCOMPARE(p.liveRooms.alive(), 0);
        QVERIFY(!w.page->isConnected());
    }

    void connectingHasATimeLimit() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        p.liveRooms.prepare = [](FakeLiveRoom& r) { r.hold << QStringLiteral("connect"); };
        Shown w;
        QVERIFY(TestPlatform::spinUntil([&] { return p.liveRooms.created == 1; }));
        // One unit short of the limit, the join is still open.
        p.clock.advance(LiveRoomScreen::kConnectLimitMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(w.joins, 0);
        p.clock.advance(1);
        QVERIFY(w.waitJoins(1));
        QCOMPARE(w.error(), QStringLiteral("连接失败：连接超时"));
        // The timed-out room is released.
        QCOMPARE(p.liveRooms.alive(), 0);
    }

    void publishingFailureIsShownBesideTheRoom() {
        TestPlatform p;
        hostWithBusyCamera(p);
        Shown w(true);
        QVERIFY(w.waitJoins(1));
        // A publishing failure is reported as an error while the room stays connected.
        QCOMPARE(w.error(), QStringLiteral("连接失败：camera busy"));
        QVERIFY(w.page->isConnected());
        auto* strip = w.find<QLabel>("roomErrorStrip");
        // The error appears as a strip beside the room, not on the joining face.
        QVERIFY(strip->isVisible());
        QCOMPARE(strip->text(), QStringLiteral("连接失败：camera busy"));
        // Dropped later, the page shows the failure again under "连接已断开".
        p.liveRooms.last()->dropConnection();
        QVERIFY(TestPlatform::spinUntil([&] { return !w.page->isConnected(); }));
        QCOMPARE(w.page->statusText(), QStringLiteral("连接已断开"));
        QVERIFY(w.find<LineHeightLabel>("roomErrorText")->isVisible());
        // dropConnection stands for the client giving up, so the page returns to the joining face
        // with the earlier error.
        QVERIFY(!w.connectedFace());
    }

    // While the client wins a lost connection back the page does not claim "已连接": it shows the joining
    // face connecting, the room again once the connection is back, and "连接已断开" with the earlier
    // failure once the client gives up, from where the join button joins again.
    void lostConnection() {
        TestPlatform p;
        hostWithBusyCamera(p);
        Shown w(true);
        QVERIFY(w.waitJoins(1));
        QVERIFY(w.page->isConnected());
        FakeLiveRoom* room = p.liveRooms.last();
        auto* chip = w.find<Chip>("onlineCount");
        // Two rounds of losing the connection: the first is won back, and the second is left lost
        // until the drop below.
        for (int round = 0; round < 2; ++round) {
            room->loseConnection();
            QVERIFY(TestPlatform::spinUntil([&] { return !w.page->isConnected(); }));
            // While the client tries to reconnect, the page shows the connecting status and hides
            // the room face and the online count.
            QCOMPARE(w.page->statusText(), QStringLiteral("正在连接课堂…"));
            QVERIFY(!w.connectedFace());
            QVERIFY(!chip->isVisible());
            if (round == 0) {
                room->winBack();
                QVERIFY(TestPlatform::spinUntil([&] { return w.page->isConnected(); }));
                QCOMPARE(w.page->statusText(), QStringLiteral("已连接"));
                QVERIFY(w.connectedFace());
                QVERIFY(chip->isVisible());
            }
        }
        room->dropConnection();
        QVERIFY(TestPlatform::spinUntil([&] { return w.page->statusText() == u"连接已断开"; }));
        QVERIFY(!w.page->isConnected());
        // The earlier publishing error survives the reconnects and is shown after the drop.
        QCOMPARE(w.find<LineHeightLabel>("roomErrorText")->text(), QStringLiteral("连接失败：camera busy"));
        QTest::mouseClick(w.find<QPushButton>("joinRoomButton"), Qt::LeftButton);
        QVERIFY(w.waitJoins(2));
        // Rejoining makes a second room and releases the first, leaving one alive.
        QCOMPARE(p.liveRooms.created, 2);
        QCOMPARE(p.liveRooms.alive(), 1);
    }

    // A connection lost while the join still publishes: the join ends connecting, not "已连接", and the
    // room is there once the connection is back.
    void connectionLostWhilePublishing() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        // Holding the microphone call stops the participant's join halfway through publishing.
        p.liveRooms.prepare = [](FakeLiveRoom& r) { r.hold << QStringLiteral("microphone"); };
        Shown w;
        // The room's existence is checked first, because it is created only after the token reply.
        QVERIFY(TestPlatform::spinUntil([&] {
            return p.liveRooms.last() && p.liveRooms.last()->heldCount(QStringLiteral("microphone")) == 1;
        }));
        FakeLiveRoom* room = p.liveRooms.last();
        room->loseConnection();
        QVERIFY(TestPlatform::spinUntil([&] { return !w.page->isConnected(); }));
        QVERIFY(room->finish(QStringLiteral("microphone")));
        QVERIFY(w.waitJoins(1));
        // The join finishes, but with the connection lost it reports neither connected nor an
        // error.
        QVERIFY(!w.page->isConnected());
        QCOMPARE(w.page->statusText(), QStringLiteral("正在连接课堂…"));
        QCOMPARE(w.error(), QStringLiteral("<none>"));
        // Winning the connection back brings the connected status without a new join.
        room->winBack();
        QVERIFY(TestPlatform::spinUntil([&] { return w.page->isConnected(); }));
        QCOMPARE(w.page->statusText(), QStringLiteral("已连接"));
    }

    void closingMidJoin() {
        TestPlatform p;
        FakeService& s = serve(p, FakeReply::stall());
        {
            // The token comes after the page has gone: no room is made.
            Shown w;
            // The token request is held so the page can be closed before it is answered.
            QVERIFY(TestPlatform::spinUntil([&] { return s.stalledCount() == 1; }));
            w.stack.popNow();
            flushPostedEvents();
            QVERIFY(!w.page);
            s.releaseStalled(FakeReply::json(200, kGranted));
            QVERIFY(TestPlatform::spinUntil([&] { return p.callsInFlight() == 0; }));
            // One more pass of the event loop gives any late handling of the reply its chance to
            // make a room.
            QCoreApplication::processEvents();
            QCOMPARE(p.liveRooms.created, 0);
        }
        s.on("POST", kToken, FakeReply::json(200, kGranted));
        // The second page gets its token at once, but its connect is held.
        p.liveRooms.prepare = [](FakeLiveRoom& r) { r.hold << QStringLiteral("connect"); };
        Shown w;
        QVERIFY(TestPlatform::spinUntil([&] { return p.liveRooms.created == 1; }));
        QPointer<FakeLiveRoom> room = p.liveRooms.last();
        w.stack.popNow();
        flushPostedEvents();
        // The page's release ended the room while it was connecting.
        QVERIFY(!room);
        QCOMPARE(p.liveRooms.alive(), 0);
        settleEvents();
    }

    void aSecondJoinReplacesTheRoom() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        // Every room made holds its connect, so the tap below comes while the first room is still
        // connecting.
        p.liveRooms.prepare = [](FakeLiveRoom& r) { r.hold << QStringLiteral("connect"); };
        Shown w;
        QVERIFY(TestPlatform::spinUntil([&] { return p.liveRooms.created == 1; }));
        // A tap while connecting: the first room goes, one room is kept.
        QTest::mouseClick(w.find<QPushButton>("joinRoomButton"), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return p.liveRooms.created == 2; }));
        QCOMPARE(p.liveRooms.alive(), 1);
        // The second one fails; a retry makes a third.
        QVERIFY(p.liveRooms.last()->finish(QStringLiteral("connect"), QStringLiteral("refused")));
        // The replaced first room's join is not counted: only the second room's failure makes one
        // join.
        QVERIFY(w.waitJoins(1));
        QCOMPARE(w.error(), QStringLiteral("连接失败：refused"));
        QCOMPARE(p.liveRooms.alive(), 0);
        // Clearing prepare lets the third room connect without holding.
        p.liveRooms.prepare = {};
        QTest::mouseClick(w.find<QPushButton>("joinRoomButton"), Qt::LeftButton);
        // The earlier failure stays while joining, and a connect that works clears it.
        QCOMPARE(w.error(), QStringLiteral("连接失败：refused"));
        QCOMPARE(w.page->statusText(), QStringLiteral("正在连接课堂…"));
        QVERIFY(w.waitJoins(2));
        QVERIFY(w.page->isConnected());
        QVERIFY(!w.page->errorText());
        QCOMPARE(p.liveRooms.created, 3);
        QCOMPARE(p.liveRooms.alive(), 1);
    }

    void leaveDisconnectsThenCloses() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        Shown w;
        QVERIFY(w.waitJoins(1));
        FakeLiveRoom* room = p.liveRooms.last();
        // The disconnect is held so the page can be seen waiting for it.
        room->hold << QStringLiteral("disconnect");
        QTest::mouseClick(w.find<QToolButton>("leaveButton"), Qt::LeftButton);
        QCOMPARE(room->calls.last(), QStringLiteral("disconnect"));
        // The page stays on top until the disconnect has answered.
        QCOMPARE(w.stack.top(), w.page.data());
        QVERIFY(room->finish(QStringLiteral("disconnect")));
        QVERIFY(TestPlatform::spinUntil([&] { return w.stack.top() != w.page.data(); }));
        flushPostedEvents();
        // Once popped and drained, the page is deleted and no room is alive.
        QVERIFY(!w.page);
        QCOMPARE(p.liveRooms.alive(), 0);
    }

    void leaveWaitsAtMostThreeSeconds() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        Shown w;
        QVERIFY(w.waitJoins(1));
        p.liveRooms.last()->hold << QStringLiteral("disconnect");
        QTest::mouseClick(w.find<QToolButton>("leaveButton"), Qt::LeftButton);
        // The fake clock reaches the leave limit without the disconnect answering, and the page
        // closes anyway.
        p.clock.advance(LiveRoomScreen::kLeaveLimitMs);
        QVERIFY(TestPlatform::spinUntil([&] { return w.stack.top() != w.page.data(); }));
        flushPostedEvents();
        QCOMPARE(p.liveRooms.alive(), 0);
    }

    // Every way back leaves as the leave button does: the room is asked to disconnect (for at most 3 s)
    // before the page closes and releases it, so the others see the user go at once.
    void closingLeavesFirst_data() {
        QTest::addColumn<bool>("escape"); // else the app bar's back button
        QTest::addColumn<bool>("answered");
        QTest::newRow("back, answered") << false << true;
        QTest::newRow("back, no answer") << false << false;
        QTest::newRow("Esc, answered") << true << true;
        QTest::newRow("Esc, no answer") << true << false;
    }
    void closingLeavesFirst() {
        QFETCH(bool, escape);
        QFETCH(bool, answered);
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        Shown w;
        QVERIFY(w.waitJoins(1));
        QPointer<FakeLiveRoom> room = p.liveRooms.last();
        room->hold << QStringLiteral("disconnect");
        if (escape) {
            // A key click goes to the focused widget, so the window must be active first; with no
            // focus widget, the page itself gets the key.
            QVERIFY(QTest::qWaitForWindowActive(&w.stack));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : w.page.data(), Qt::Key_Escape);
        } else {
            QTest::mouseClick(w.page->appBar()->backButton(), Qt::LeftButton);
        }
        QCOMPARE(room->calls.last(), QStringLiteral("disconnect"));
        // Either way, going back only starts the disconnect, and the page is still on top.
        QCOMPARE(w.stack.top(), w.page.data());
        // A second tap while leaving asks nothing more.
        QTest::mouseClick(w.page->appBar()->backButton(), Qt::LeftButton);
        QCOMPARE(room->heldCount(QStringLiteral("disconnect")), 1);
        if (answered) {
            QVERIFY(room->finish(QStringLiteral("disconnect")));
        } else {
            // With no answer, the page stays until the full leave limit has passed and not one
            // unit sooner.
            p.clock.advance(LiveRoomScreen::kLeaveLimitMs - 1);
            QCoreApplication::processEvents();
            QCOMPARE(w.stack.top(), w.page.data());
            p.clock.advance(1);
        }
        QVERIFY(TestPlatform::spinUntil([&] { return w.stack.top() != w.page.data(); }));
        flushPostedEvents();
        QVERIFY(!w.page);
        // Closing released the room, so its QPointer is null.
        QVERIFY(!room);
        QCOMPARE(p.liveRooms.alive(), 0);
    }

    // The disconnect can take seconds: the page says at once that it is leaving and takes no second tap,
    // in the room and while it is still connecting.
    void leavingShowsAtOnce_data() {
        QTest::addColumn<bool>("inRoom");
        QTest::newRow("in the room") << true;
        QTest::newRow("still connecting") << false;
    }
    void leavingShowsAtOnce() {
        QFETCH(bool, inRoom);
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        // Every room holds its disconnect; in the connecting case it also holds its connect, so
        // leaving starts before the join ends.
        p.liveRooms.prepare = [inRoom](FakeLiveRoom& r) {
            r.hold << QStringLiteral("disconnect");
            if (!inRoom)
                r.hold << QStringLiteral("connect");
        };
        Shown w;
        // In the room case the join must finish; in the connecting case only the room's creation
        // is awaited.
        if (inRoom)
            QVERIFY(w.waitJoins(1));
        else
            QVERIFY(TestPlatform::spinUntil([&] { return p.liveRooms.last() != nullptr; }));
        QPointer<FakeLiveRoom> room = p.liveRooms.last();
        if (!inRoom)
            QVERIFY(TestPlatform::spinUntil([&] { return room->heldCount(QStringLiteral("connect")) == 1; }));
        QToolButton* leave = w.find<QToolButton>("leaveButton");
        // In the room, the leave button is used; while still connecting, the app bar's back button
        // is used.
        if (inRoom)
            QTest::mouseClick(leave, Qt::LeftButton);
        else
            QTest::mouseClick(w.page->appBar()->backButton(), Qt::LeftButton);
        QCOMPARE(room->heldCount(QStringLiteral("disconnect")), 1);
        // The leaving notice has its own label in the room and reuses the status line while
        // connecting.
        QLabel* notice = w.find<QLabel>(inRoom ? "roomLeaving" : "roomStatus");
        QVERIFY(notice);
        QCOMPARE(notice->text(), QStringLiteral("正在离开课堂…"));
        QVERIFY(notice->isVisible());
        QVERIFY(!w.page->appBar()->backButton()->isEnabled());
        if (inRoom) {
            QVERIFY(!leave->isEnabled());
            // Clicking the disabled leave button must not start a second disconnect.
            QTest::mouseClick(leave, Qt::LeftButton);
        } else {
            QVERIFY(!w.find<QPushButton>("joinRoomButton")->isEnabled());
        }
        QCOMPARE(room->heldCount(QStringLiteral("disconnect")), 1);
        // The page waits for the held disconnect before closing.
        QCOMPARE(w.stack.top(), w.page.data());
        QVERIFY(room->finish(QStringLiteral("disconnect")));
        QVERIFY(TestPlatform::spinUntil([&] { return w.stack.top() != w.page.data(); }));
        flushPostedEvents();
        QCOMPARE(p.liveRooms.alive(), 0);
    }

    void backReleasesTheRoom() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        Shown w;
        QVERIFY(w.waitJoins(1));
        // With the disconnect not held, the back button closes the page and releases the room once
        // posted events are drained.
        QTest::mouseClick(w.page->appBar()->backButton(), Qt::LeftButton);
        flushPostedEvents();
        QVERIFY(!w.page);
        QCOMPARE(p.liveRooms.alive(), 0);
    }

    void noBackendFails() {
        TestPlatform p;
        serve(p, FakeReply::json(200, kGranted));
        // The platform reports no room backend, so the join fails without making a room.
        p.liveRooms.backend = false;
        Shown w;
        QVERIFY(w.waitJoins(1));
        QCOMPARE(w.error(), QStringLiteral("连接失败：本机没有直播组件"));
        // Preparing the backend was tried at least once before the join gave up.
        QVERIFY(p.liveRooms.warmUpCalls >= 1);
        QCOMPARE(p.liveRooms.created, 0);
    }

    void noOriginFails() {
        TestPlatform p; // offline
        Shown w;
        QVERIFY(TestPlatform::spinUntil([&] { return w.page->errorText().has_value(); }));
        // Having no origin gives the same error as a server that cannot be reached.
        QCOMPARE(w.error(), QStringLiteral("连接失败：无法连接服务器"));
    }

    void redaction() {
        const QString url = QStringLiteral("wss://h/rtc?access_token=a%2Bb&x=1");
        // _redacted takes the message, the token and the address, and the checks below require
        // that neither the token nor the start of the access query survives.
        const QString out = LiveRoomScreen::_redacted(
            QStringLiteral("GET wss://h/rtc?access_token=a%2Bb&x=1 failed, tok"), QStringLiteral("tok"), url);
        QVERIFY(!out.contains(QStringLiteral("access_token=a")));
        QVERIFY(!out.contains(QStringLiteral("tok")));
    }
};

QTEST_MAIN(TestLiveRoomScreen)
#include "tst_live_room_screen.moc"
