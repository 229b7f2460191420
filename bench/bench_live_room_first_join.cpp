// The live room's first join of a run as the user meets it: the class list shows a class in progress, the
// room backend (the web engine, loaded late) gets ready while the list is read, and "加入直播" opens the
// room, which asks for the token and connects to a local stand-in for the LiveKit server that hangs up.
// Printed: the longest time the UI thread was held while the list was read, and from the tap until the
// join had ended.
#include "bench_util.h"
#include "first_paint.h"
#include "stall_watch.h"

#include "platform/live_room.h"
#include "platform/live_web_loader.h"
#include "screens/live_class_screen.h"
#include "screens/live_room_screen.h"
#include "support/device_token.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <cstdio>

using namespace lumavo;

namespace {

constexpr int kLimitMs = 120000;

bool spinUntil(const std::function<bool()>& done) {
    QDeadlineTimer limit(kLimitMs);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    return done();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    LiveWebLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
    test::TestPlatform::Options options;
    options.liveRooms = loader.rooms();
    test::TestPlatform platform(options);
    const auto look = test::useAppLook(false);
    Fonts::install();

    // A LiveKit stand-in that hangs up on every connection, so the join ends at once after its connect.
    QTcpServer livekit;
    livekit.listen(QHostAddress::LocalHost);
    QObject::connect(&livekit, &QTcpServer::newConnection, &livekit, [&livekit] {
        while (QTcpSocket* s = livekit.nextPendingConnection()) {
            s->setParent(&livekit);
            s->disconnectFromHost();
        }
    });
    test::FakeService& service = platform.startService();
    service.on("GET", QStringLiteral("/api/v1/live/rooms"),
               test::FakeReply::json(200, R"({"rooms":[{"class_id":"c1","title":"晨读","status":"live"}]})"));
    service.on(
        "POST", QStringLiteral("/api/v1/live/room/c1/token"),
        test::FakeReply::json(
            200, QStringLiteral(R"({"ok":true,"token":"bench-room-token","wsUrl":"ws://127.0.0.1:%1"})")
                     .arg(livekit.serverPort())
                     .toUtf8()));
    test::logIn(platform, QStringLiteral("bench-device"));

    NavigationStack stack;
    stack.resize(420, 800);
    stack.push(new QWidget);
    stack.show();
    bench::FirstPaint paint;
    app.installEventFilter(&paint);
    auto* list = new LiveClassScreen;
    bool listed = false;
    QObject::connect(list, &LiveClassScreen::loadFinished, list, [&listed] { listed = true; });
    paint.arm(list);
    stack.push(list);
    if (!spinUntil([&] { return listed; })) {
        std::fprintf(stderr, "the list did not load\n");
        return 1;
    }
    paint.waitForPaint();

    // The list is read: its warm-up loads the backend.
    bench::StallWatch meter;
    meter.start();
    platform.clock.advance(LiveClassScreen::kWarmUpDelayMs);
    QCoro::Task<bool> ready = loader.rooms()->warmUp();
    if (!spinUntil([&] { return ready.isReady(); })) {
        std::fprintf(stderr, "the web part did not load\n");
        return 1;
    }
    bench::report("live room warm-up on the class list longest ui stall", meter.stop(), "ms");

    // The tap.
    meter.start();
    auto* join = list->findChild<QPushButton*>(QStringLiteral("joinButton"));
    QTest::mouseClick(join, Qt::LeftButton);
    auto* room = qobject_cast<LiveRoomScreen*>(stack.top());
    bool joined = false;
    QObject::connect(room, &LiveRoomScreen::joinFinished, room, [&joined] { joined = true; });
    if (!spinUntil([&] { return joined; })) {
        std::fprintf(stderr, "the join did not end\n");
        return 1;
    }
    bench::report("live room first join longest ui stall", meter.stop(), "ms");
    stack.popNow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
