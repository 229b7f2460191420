// A real room's faults (LiveKit's own server): tokens it refuses, a server that ends or crashes in the
// middle of a class, and one that is not there at all.
#include "screens/live_room_screen.h"
#include "support/livekit/livekit_class.h"
#include "support/prepare_widget_tests.h"
#include "ui/app_bar.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

namespace {

constexpr int kLimitMs = LiveKitClass::kLimitMs;

// The teacher publishes and a student's page has joined; false, with the reason, when it did not get there.
bool classUnderWay(LiveKitClass& lk, QString* why) {
    if (!lk.start(why))
        return false;
    if (!lk.teacherJoins()) {
        *why = lk.teacher.lastState();
        return false;
    }
    lk.open(false);
    if (!lk.waitJoined() || !lk.page->isConnected()) {
        *why = QStringLiteral("the student did not join");
        return false;
    }
    return true;
}

} // namespace

class TestLiveKitFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    void refusedToken_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("expired") << QStringLiteral("expired");
        QTest::newRow("another secret") << QStringLiteral("secret");
    }
    void refusedToken() {
        QFETCH(QString, fault);
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        serveLiveKitTokens(lk.platform->service(), lk.server, LiveKitClass::kClassId,
                           [fault](LiveKitToken& t) {
                               if (fault == u"expired") {
                                   t.notBefore = QDateTime::currentDateTimeUtc().addSecs(-7200);
                                   t.expires = QDateTime::currentDateTimeUtc().addSecs(-3600);
                               } else {
                                   t.secret = "not-the-servers-secret-0123456789abcdef";
                               }
                           });
        LiveRoomScreen* page = lk.open(false);
        QVERIFY(lk.waitJoined());
        QVERIFY(!page->isConnected());
        QCOMPARE(page->statusText(), QString());
        QCOMPARE(page->errorText().value_or(QString()), QStringLiteral("连接失败：直播服务器拒绝了进入"));
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("joinRoomButton"))->isVisible());
        QVERIFY(!page->room());
    }

    // The server ends in the middle of a class: the page shows the room disconnected, and Back still
    // closes it.
    void serverEndsMidClass() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(classUnderWay(lk, &why), qPrintable(why));
        LiveRoomScreen* page = lk.page;
        lk.server.stop();
        // Its leave may ask the client to try again first: the page is connecting until the client gives up.
        QTRY_COMPARE_WITH_TIMEOUT(page->statusText(), QStringLiteral("连接已断开"), kLimitMs);
        QVERIFY(!page->isConnected());
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("joinRoomButton"))->isVisible());
        QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(lk.stack.top() != page, kLimitMs);
    }

    // The server's process dies in the middle of a class (killed: it tells nobody). The client tries to win
    // the connection back and gives up; meanwhile the page never claims "已连接", and then it shows the room
    // disconnected, from where the join button joins again.
    void serverCrashesMidClass() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(classUnderWay(lk, &why), qPrintable(why));
        LiveRoomScreen* page = lk.page;
        QCOMPARE(page->statusText(), QStringLiteral("已连接"));
        lk.server.crash();
        const QString disconnected = QStringLiteral("连接已断开");
        QStringList shown; // every status the page shows once it has noticed, in order
        QDeadlineTimer limit(kLimitMs);
        while (page->statusText() != disconnected && !limit.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
            if (page->statusText() != u"已连接" && (shown.isEmpty() || shown.last() != page->statusText()))
                shown << page->statusText();
            if (!shown.isEmpty() && page->statusText() == u"已连接")
                QFAIL(qPrintable(QStringLiteral("connected again after ") + shown.join(u',')));
        }
        QCOMPARE(page->statusText(), disconnected);
        QVERIFY(!page->isConnected());
        // The client's tries take seconds (its delays between them alone add up to some twenty): long
        // enough for every turn of this loop to see them.
        QCOMPARE(shown, (QStringList{QStringLiteral("正在连接课堂…"), disconnected}));
        auto* join = page->findChild<QPushButton*>(QStringLiteral("joinRoomButton"));
        QVERIFY(join->isVisible());
        QTest::mouseClick(join, Qt::LeftButton);
        QVERIFY(lk.waitJoined(2, LiveRoomScreen::kConnectLimitMs + kLimitMs));
        QCOMPARE(page->errorText().value_or(QString()), QStringLiteral("连接失败：无法连接直播服务器"));
    }

    // Nothing listens at the room's address: the join ends with the client's own failure, well within
    // the limits the app gives it, not with the app's time limit.
    void serverNotThere() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        const quint16 nobody = LiveKitServer::freeTcpPort();
        lk.platform->service().on(
            "POST", QStringLiteral("/api/v1/live/room/c1/token"), [&](const RecordedRequest&) {
                LiveKitToken t =
                    LiveKitToken::forServer(lk.server, QStringLiteral("student-1"), LiveKitClass::kClassId);
                return FakeReply::json(
                    200, QStringLiteral("{\"ok\":true,\"token\":\"%1\",\"wsUrl\":\"ws://127.0.0.1:%2\"}")
                             .arg(t.sign())
                             .arg(nobody)
                             .toUtf8());
            });
        QElapsedTimer took;
        took.start();
        LiveRoomScreen* page = lk.open(false);
        QVERIFY(lk.waitJoined(1, LiveRoomScreen::kConnectLimitMs + kLimitMs));
        QVERIFY(!page->isConnected());
        QCOMPARE(page->errorText().value_or(QString()), QStringLiteral("连接失败：无法连接直播服务器"));
        QVERIFY2(took.elapsed() < LiveConnectLimits::clientWorstCaseMs,
                 qPrintable(QString::number(took.elapsed())));
    }
};

QTEST_MAIN(TestLiveKitFaults)

#include "tst_livekit_faults.moc"
