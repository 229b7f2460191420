// The live room's join against LiveKit's own server with the web engine cold, as a user meets it at the
// first class of a run: the class list shows a class in progress, "加入直播" is tapped at once, and the
// teacher (in a process of its own, so this one's engine starts cold) is already publishing its camera.
// Printed: from the tap until the first frame of the teacher's video is in the room's page, and the
// longest time the UI thread was held meanwhile. Runs in a network namespace with only loopback
// (bench/run starts it through tests/live_web/in_own_network.sh).
#include "bench_util.h"
#include "stall_watch.h"

#include "live_web/live_web_page.h"
#include "live_web/live_web_room.h"
#include "platform/live_web_loader.h"
#include "screens/live_class_screen.h"
#include "screens/live_room_screen.h"
#include "support/livekit/livekit_server.h"
#include "support/livekit/livekit_teacher.h"
#include "support/livekit/livekit_token.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QTest>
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

// The teacher's process: joins and publishes, says "ready" and stays until it is ended.
int teacherMain(int argc, char** argv) {
    QApplication app(argc, argv);
    // The engine starts with the app's own flags and shared context, as the app's first room would.
    LiveWebLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
    loader.loadNow();
    test::LiveKitTeacher teacher;
    if (!teacher.load())
        return 1;
    teacher.setColour(QStringLiteral("#ff0000"));
    teacher.join(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    if (!teacher.waitPublishing())
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && qstrcmp(argv[1], "--teacher") == 0)
        return teacherMain(argc, argv);
    QApplication app(argc, argv);
    test::LiveKitServer server;
    if (!server.start()) {
        std::fprintf(stderr, "LiveKit's server did not start\n%s", qPrintable(server.log()));
        return 1;
    }
    test::LiveKitToken teacherToken =
        test::LiveKitToken::forServer(server, QStringLiteral("teacher"), QStringLiteral("c1"));
    teacherToken.canPublish = true;
    QProcess teacher;
    teacher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    teacher.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--teacher"), server.wsUrl(), teacherToken.sign()});
    if (!spinUntil([&] { return teacher.canReadLine() || teacher.state() == QProcess::NotRunning; }) ||
        !teacher.readLine().startsWith("ready")) {
        std::fprintf(stderr, "the teacher did not join\n");
        return 1;
    }

    LiveWebLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
    test::TestPlatform::Options options;
    options.liveRooms = loader.rooms();
    test::TestPlatform platform(options);
    const auto look = test::useAppLook(false);
    Fonts::install();
    test::FakeService& service = platform.startService();
    service.on("GET", QStringLiteral("/api/v1/live/rooms"),
               test::FakeReply::json(200, R"({"rooms":[{"class_id":"c1","title":"晨读","status":"live"}]})"));
    test::serveLiveKitTokens(service, server, QStringLiteral("c1"));

    NavigationStack stack;
    stack.resize(420, 800);
    stack.push(new QWidget);
    stack.show();
    auto* list = new LiveClassScreen;
    bool listed = false;
    QObject::connect(list, &LiveClassScreen::loadFinished, list, [&listed] { listed = true; });
    stack.push(list);
    if (!spinUntil([&] { return listed; })) {
        std::fprintf(stderr, "the list did not load\n");
        return 1;
    }
    QCoreApplication::processEvents();

    // The tap, and the list's own warm-up that a reading user would set off meanwhile.
    bench::StallWatch meter;
    meter.start();
    QElapsedTimer sinceTap;
    sinceTap.start();
    platform.clock.advance(LiveClassScreen::kWarmUpDelayMs);
    QTest::mouseClick(list->findChild<QPushButton*>(QStringLiteral("joinButton")), Qt::LeftButton);
    auto* room = qobject_cast<LiveRoomScreen*>(stack.top());
    if (!room) {
        std::fprintf(stderr, "the room did not open\n");
        return 1;
    }
    // The first frame: the page's video element has a picture of the teacher's camera.
    double firstFrameMs = -1;
    bool asking = false;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        auto* web = dynamic_cast<LiveWebRoom*>(room->room());
        if (asking || !web || firstFrameMs >= 0)
            return;
        asking = true;
        web->page()->runJavaScript(
            QStringLiteral("(function () { const v = document.getElementById('video');"
                           " return !!v && v.readyState >= 2 && v.videoWidth > 0; })()"),
            [&](const QVariant& v) {
                asking = false;
                if (v.toBool() && firstFrameMs < 0)
                    firstFrameMs = double(sinceTap.nsecsElapsed()) / 1e6;
            });
    });
    probe.start();
    if (!spinUntil([&] { return firstFrameMs >= 0 || (room->errorText() && !room->isConnected()); }) ||
        firstFrameMs < 0) {
        std::fprintf(stderr, "no frame of the teacher's video: %s\n",
                     qPrintable(room->errorText().value_or(QStringLiteral("(no error)"))));
        return 1;
    }
    const double stall = meter.stop();
    probe.stop();
    bench::report("live room join to first remote video frame", firstFrameMs, "ms");
    bench::report("live room join longest ui stall", stall, "ms");
    stack.popNow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    teacher.terminate();
    teacher.waitForFinished(5000);
    return 0;
}
