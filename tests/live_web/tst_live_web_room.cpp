// The real room backend: LiveKit's browser client in an offscreen web engine. Real time is spent here
// (the engine starts a process of its own), so every wait is on a signal with a generous limit. This
// binary links the web part, so the engine starts with the application; tst_live_web_loader loads it
// late, as the app does.
#include "live_web/live_log_redaction.h"
#include "live_web/live_web_page.h"
#include "live_web/live_web_room.h"
#include "platform/live_web_loader.h"
#include "screens/live_room_screen.h"
#include "support/log_capture.h"
#include "support/prepare_widget_tests.h"
#include "support/run_task.h"
#include "support/test_platform.h"
#include "ui/line_height_label.h"
#include "ui/navigation_stack.h"

#include <QJsonDocument>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebChannel>
#include <QWebEngineView>

using namespace lumavo;
using namespace lumavo::test;

namespace {

constexpr int kEngineLimitMs = 120000; // a cold web engine on a loaded two-core machine

// A LiveKit server that refuses every join: the WebSocket upgrade and the client's check of the token get
// 401, with a body that quotes the token as some servers do.
class RefusingServer : public QObject {
public:
    RefusingServer() {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                s->setParent(this);
                connect(s, &QTcpSocket::readyRead, this, [this, s] { answer(s); });
            }
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QList<QByteArray> requestLines;

private:
    void answer(QTcpSocket* s) {
        QByteArray& got = m_pending[s];
        got += s->readAll();
        if (!got.contains("\r\n\r\n"))
            return;
        requestLines << got.left(got.indexOf("\r\n"));
        const QByteArray body = "invalid token: " + got.mid(got.indexOf("access_token="), 60);
        s->write("HTTP/1.1 401 Unauthorized\r\nContent-Type: text/plain\r\nAccess-Control-Allow-Origin: *\r\n"
                 "Connection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
        s->disconnectFromHost();
        m_pending.remove(s);
    }
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_pending;
};

LiveWebLoader& loader() {
    static LiveWebLoader l(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
    return l;
}

LiveWebRoom* webRoom(const std::unique_ptr<LiveRoom>& room) {
    return dynamic_cast<LiveWebRoom*>(room.get());
}

} // namespace

class TestLiveWebRoom : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    // The first case, so that the engine has not started yet. The warm-up starts the engine and makes the
    // profile on a later turn of the event loop; a room made in between shares the one profile with the
    // rooms made after.
    void warmUpStartsTheEngineInSteps() {
        LiveRooms* rooms = loader().loadNow();
        QVERIFY(rooms);
        QCoro::Task<bool> warming = rooms->warmUp();
        QVERIFY(!warming.isReady());
        std::unique_ptr<LiveRoom> between = rooms->createRoom();
        QVERIFY(runTask(std::move(warming), kEngineLimitMs));
        QVERIFY(runTask(rooms->warmUp(), kEngineLimitMs));
        std::unique_ptr<LiveRoom> after = rooms->createRoom();
        QVERIFY(webRoom(between) && webRoom(after));
        QCOMPARE(webRoom(after)->page()->profile(), webRoom(between)->page()->profile());
        QCOMPARE(runTask(webRoom(between)->whenReady(), kEngineLimitMs), QString());
        QCOMPARE(runTask(webRoom(after)->whenReady(), kEngineLimitMs), QString());
    }

    void clientLoadsAndReportsItsVersion() {
        LiveRooms* rooms = loader().rooms();
        QVERIFY(rooms);
        QCOMPARE(loader().rooms(), rooms);
        std::unique_ptr<LiveRoom> room = rooms->createRoom();
        LiveWebRoom* web = webRoom(room);
        QVERIFY(web);
        QVERIFY(!room->hasLocalParticipant());
        QCOMPARE(runTask(web->whenReady(), kEngineLimitMs), QString());
        QCOMPARE(web->clientVersion(), QStringLiteral(LUMAVO_LIVEKIT_VERSION));
        QVERIFY(room->hasLocalParticipant());
        QVERIFY(room->remoteParticipants().isEmpty());
        // Nobody publishes yet: nothing to render.
        QVERIFY(!room->renderVideo(QStringLiteral("TR_none"), nullptr));
        runTask(room->disconnectFrom(), kEngineLimitMs);
    }

    void permissions() {
        LiveRooms* rooms = loader().rooms();
        QVERIFY(rooms);
        std::unique_ptr<LiveRoom> room = rooms->createRoom();
        LiveWebRoom* web = webRoom(room);
        QCOMPARE(runTask(web->whenReady(), kEngineLimitMs), QString());
        LiveWebPage* page = web->page();
        const QUrl ours = page->url();
        QCOMPARE(ours, LiveWebPage::address());
        for (auto f : {QWebEnginePage::MediaAudioCapture, QWebEnginePage::MediaVideoCapture,
                       QWebEnginePage::MediaAudioVideoCapture}) {
            QVERIFY(page->grants(ours, f));
            QVERIFY(!page->grants(QUrl(QStringLiteral("https://elsewhere.example")), f));
        }
        QVERIFY(!page->grants(ours, QWebEnginePage::Geolocation));
        QVERIFY(!page->grants(ours, QWebEnginePage::DesktopVideoCapture));
        QVERIFY(!page->grants(ours, QWebEnginePage::Notifications));
    }

    // The picture is the room's page in a view: a view may go before the room (the page stays and says
    // when a track cannot be shown), and a room may go before its view (it takes the view with it).
    void videoViewComesAndGoes() {
        LiveRooms* rooms = loader().rooms();
        QVERIFY(rooms);
        std::unique_ptr<LiveRoom> room = rooms->createRoom();
        LiveWebRoom* web = webRoom(room);
        QCOMPARE(runTask(web->whenReady(), kEngineLimitMs), QString());
        // What the page reports when a teacher publishes, as it would.
        QObject* bridge = web->page()->webChannel()->registeredObjects().value(QStringLiteral("bridge"));
        QVERIFY(bridge);
        const QJsonArray people = QJsonDocument::fromJson(R"([{"identity":"t1","name":"老师","video":
            [{"sid":"TR_v1","allowed":true,"track":true,"muted":false}]}])")
                                      .array();
        QVERIFY(QMetaObject::invokeMethod(bridge, "participants", Q_ARG(QJsonArray, people)));
        QCOMPARE(room->remoteParticipants().size(), 1);
        QCOMPARE(room->remoteParticipants().first().name, QStringLiteral("老师"));
        QVERIFY(room->remoteParticipants().first().videoPublications.first().hasTrack);

        QWidget area;
        area.setObjectName(QStringLiteral("videoAreaUnderTest"));
        area.resize(320, 240);
        area.show();
        QPointer<QWidget> view = room->renderVideo(QStringLiteral("TR_v1"), &area);
        QVERIFY(view);
        QCOMPARE(qobject_cast<QWebEngineView*>(view.data())->page(), web->page());
        // The client has no such track: the page says the picture cannot be shown.
        QString notice;
        QTRY_VERIFY_WITH_TIMEOUT(
            (web->page()->runJavaScript(QStringLiteral("document.getElementById('notice').textContent"),
                                        [&notice](const QVariant& v) { notice = v.toString(); }),
             notice == QStringLiteral("视频渲染不可用")),
            kEngineLimitMs);
        delete view.data();
        QCOMPARE(web->page()->url(), LiveWebPage::address());
        QVERIFY(room->hasLocalParticipant());

        view = room->renderVideo(QStringLiteral("TR_v1"), &area);
        QVERIFY(view);
        room.reset();
        QVERIFY(view.isNull());
    }

    // A snapshot the page sends is an event of the room when a video publication changed in it, so the
    // screen hears of a camera that comes, is muted or goes without anybody joining or leaving.
    void videoChangesFromThePageAreEvents() {
        LiveRooms* rooms = loader().rooms();
        QVERIFY(rooms);
        std::unique_ptr<LiveRoom> room = rooms->createRoom();
        LiveWebRoom* web = webRoom(room);
        QCOMPARE(runTask(web->whenReady(), kEngineLimitMs), QString());
        QObject* bridge = web->page()->webChannel()->registeredObjects().value(QStringLiteral("bridge"));
        QVERIFY(bridge);
        QSignalSpy reports(bridge, SIGNAL(participantsChanged(QJsonArray)));
        QSignalSpy changed(room.get(), &LiveRoom::videoPublicationsChanged);
        // Sent from the page over the web channel, as the page's own script sends it.
        auto send = [&](const QString& people) {
            const qsizetype before = reports.size();
            web->page()->runJavaScript(QStringLiteral("new QWebChannel(qt.webChannelTransport, function (c) {"
                                                      " c.objects.bridge.participants(%1); });")
                                           .arg(people));
            return QTest::qWaitFor([&] { return reports.size() > before; }, kEngineLimitMs);
        };
        const QString teacher = QStringLiteral(R"([{"identity":"t1","name":"%1","video":[%2]}])");
        const QString video = QStringLiteral(R"({"sid":"TR_v1","allowed":true,"track":%1,"muted":%2})");
        QVERIFY(send(teacher.arg("老师", "")));
        QCOMPARE(changed.size(), 0); // joined without a camera: the join is its own event
        QVERIFY(send(teacher.arg("老师", video.arg("false", "false"))));
        QCOMPARE(changed.size(), 1); // published
        QVERIFY(send(teacher.arg("老师", video.arg("true", "false"))));
        QCOMPARE(changed.size(), 2); // subscribed
        QVERIFY(room->remoteParticipants().first().videoPublications.first().hasTrack);
        QVERIFY(send(teacher.arg("王老师", video.arg("true", "false"))));
        QCOMPARE(changed.size(), 2); // a new name is no change of the video
        QCOMPARE(room->remoteParticipants().first().name, QStringLiteral("王老师"));
        QVERIFY(send(teacher.arg("王老师", video.arg("true", "true"))));
        QCOMPARE(changed.size(), 3); // muted
        QVERIFY(room->remoteParticipants().first().videoPublications.first().muted);
        QVERIFY(send(teacher.arg("王老师", "")));
        QCOMPARE(changed.size(), 4); // unpublished
        QVERIFY(send(QStringLiteral("[]")));
        QCOMPARE(changed.size(), 4); // left without a camera
        QVERIFY(room->remoteParticipants().isEmpty());
    }

    // The client asks for the microphone through the engine's permission path, which is answered (the
    // fake device stands in for a sound card); with no server the publishing then fails with our text.
    void microphoneRequestIsAnswered() {
        LiveRooms* rooms = loader().rooms();
        QVERIFY(rooms);
        std::unique_ptr<LiveRoom> room = rooms->createRoom();
        LiveWebRoom* web = webRoom(room);
        QCOMPARE(runTask(web->whenReady(), kEngineLimitMs), QString());
        QSignalSpy asked(web->page(), &QWebEnginePage::featurePermissionRequested);
        QString failure = QStringLiteral("<none>");
        try {
            runTask(room->setMicrophoneEnabled(true), kEngineLimitMs);
        } catch (const LiveRoomError& e) {
            failure = e.text();
        }
        QCOMPARE(asked.size(), 1);
        const QUrl origin = asked.first().at(0).toUrl();
        const auto feature = asked.first().at(1).value<QWebEnginePage::Feature>();
        QCOMPARE(feature, QWebEnginePage::MediaAudioCapture);
        QVERIFY(web->page()->grants(origin, feature));
        // Past the device: had the request been refused, the text would say so.
        QCOMPARE(failure, QStringLiteral("发布音视频失败"));
    }

    // The Part's failure path with the real client: the page shows "连接失败：" and a fixed text, and
    // neither the token nor the address's query shows anywhere, the log included.
    void refusedJoinFailsWithoutTheToken() {
        LiveRooms* rooms = loader().rooms();
        QVERIFY(rooms);
        RefusingServer livekit;
        const QString token =
            QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJzZWNyZXQtdXNlciJ9.c2lnbmF0dXJl");
        const QString query = QStringLiteral("hint=room-secret-42");
        const QString wsUrl = QStringLiteral("ws://127.0.0.1:%1/?%2").arg(livekit.port()).arg(query);

        LogCapture log;
        TestPlatform::Options options;
        options.liveRooms = rooms;
        TestPlatform p(options);
        FakeService& s = p.startService();
        s.on("POST", QStringLiteral("/api/v1/live/room/c1/token"),
             FakeReply::json(200, QStringLiteral("{\"ok\":true,\"token\":\"%1\",\"wsUrl\":\"%2\"}")
                                      .arg(token, wsUrl)
                                      .toUtf8()));
        NavigationStack stack;
        stack.resize(420, 800);
        stack.push(new QWidget);
        QPointer<LiveRoomScreen> page =
            new LiveRoomScreen(QStringLiteral("c1"), QStringLiteral("晨读"), false);
        QSignalSpy finished(page.data(), &LiveRoomScreen::joinFinished);
        stack.push(page);
        stack.show();
        QVERIFY(finished.wait(kEngineLimitMs));

        // The client did reach the server with the token.
        QVERIFY(!livekit.requestLines.isEmpty());
        QVERIFY(livekit.requestLines.join('\n').contains(token.toUtf8()));
        QVERIFY(!page->isConnected());
        QCOMPARE(page->statusText(), QString());
        const QString error = page->errorText().value_or(QString());
        QVERIFY2(error.startsWith(QStringLiteral("连接失败：")), qPrintable(error));
        QVERIFY2(error.size() > 5, qPrintable(error));
        QVERIFY(!page->room()); // released: nothing stays connected behind the page
        QCOMPARE(page->findChild<LineHeightLabel*>(QStringLiteral("roomErrorText"))->text(), error);
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("joinRoomButton"))->isVisible());

        QStringList texts = log.lines();
        QVERIFY(texts.join('\n').contains(QStringLiteral("[live]")));
        // The client was given its limits, which ours waits out.
        const QString limits =
            QStringLiteral("[live] connect limits: websocket %1 ms, peer connection %2 ms, "
                           "retries %3")
                .arg(LiveConnectLimits::websocketMs)
                .arg(LiveConnectLimits::peerConnectionMs)
                .arg(LiveConnectLimits::maxRetries);
        QVERIFY2(texts.join('\n').contains(limits), qPrintable(texts.join('\n')));
        texts << error << page->statusText();
        for (const QString& text : std::as_const(texts)) {
            QVERIFY2(!text.contains(token), qPrintable(text));
            QVERIFY2(!text.contains(query), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("c2lnbmF0dXJl")), qPrintable(text));
        }
        delete page.data();
    }

    void redaction_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address query")
            << "WebSocket connection to 'ws://h:7880/rtc?access_token=abc.def&sdk=js' failed"
            << "WebSocket connection to 'ws://h:7880/rtc?***' failed";
        QTest::newRow("token parameter alone") << "sending access_token=abc.def&x=1"
                                               << "sending access_token=***&x=1";
        QTest::newRow("token in JSON") << "{\"access_token\": \"abc\"}"
                                       << "{\"access_token\": \"***\"}";
        QTest::newRow("bare token") << "bad token eyJhbGciOi.eyJzdWIi.sig here"
                                    << "bad token *** here";
        QTest::newRow("the secret itself") << "server said: tok-SECRET"
                                           << "server said: ***";
        QTest::newRow("plain text stays") << "could not establish signal connection"
                                          << "could not establish signal connection";
    }
    void redaction() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(LiveLogRedaction::redact(text, {QStringLiteral("tok-SECRET"), QString()}), expected);
    }

    void failureTextsAreOurOwn() {
        QCOMPARE(LiveWebRoom::failureText(QStringLiteral("timeout")), QStringLiteral("连接超时"));
        QCOMPARE(LiveWebRoom::failureText(QStringLiteral("server said: token abc")),
                 QStringLiteral("直播组件出错"));
    }
};

QTEST_MAIN(TestLiveWebRoom)

#include "tst_live_web_room.moc"
