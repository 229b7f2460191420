// The live-class list from the tap until its first painted frame with 50 cached classes, and the live room
// from its opening until the service has the token request.
#include "bench_util.h"
#include "first_paint.h"
#include "widget_bench.h"

#include "core/live_class_info.h"
#include "screens/live_class_screen.h"
#include "screens/live_room_screen.h"
#include "services/live_class_service.h"
#include "support/device_token.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"

#include <QElapsedTimer>
#include <QEvent>
#include <vector>

using namespace lumavo;

namespace {

constexpr int kRuns = 21;

QList<LiveClassInfo> fiftyClasses() {
    QList<LiveClassInfo> out;
    const QDateTime base(QDate(2026, 3, 1), QTime(9, 0));
    for (int i = 0; i < 50; ++i) {
        LiveClassInfo c;
        c.classId = QStringLiteral("class-%1").arg(i);
        c.title = QStringLiteral("第%1程 同行读经与分享").arg(i % 24 + 1);
        c.hostId = QStringLiteral("老师%1").arg(i);
        c.scheduledAt = base.addSecs(3600 * (i - 25));
        c.status = i % 3 == 0 ? QStringLiteral("ended") : QStringLiteral("scheduled");
        if (i % 6 == 0)
            c.recordingUrl = QStringLiteral("https://video.example/r/%1.mp4").arg(i);
        out << c;
    }
    return out;
}

void closeTop(NavigationStack& stack) {
    stack.popNow();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char** argv) {
    bench::WidgetBench env(argc, argv);
    Fonts::install();
    test::FakeService& service = env.platform.startService();
    // The fetch stalls: the figure is the cached list's first frame.
    service.on("GET", QStringLiteral("/api/v1/live/rooms"), test::FakeReply::stall());
    // Refused at once, so no connection stays taken (the network manager holds six per host).
    service.on("POST", QStringLiteral("/api/v1/live/room/class-1/token"), test::FakeReply::json(500, "{}"));
    test::logIn(env.platform, QStringLiteral("bench-device"));
    LiveClassService::cacheClasses(fiftyClasses());

    bench::FirstPaint watch;
    env.app.installEventFilter(&watch);
    NavigationStack stack;
    stack.resize(420, 860);
    stack.push(new QWidget);
    stack.show();
    QCoreApplication::processEvents();

    std::vector<double> list;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        auto* page = new LiveClassScreen;
        stack.push(page);
        watch.arm(page);
        watch.waitForPaint();
        list.push_back(double(t.nsecsElapsed()) / 1e6);
        closeTop(stack);
    }
    bench::report("live class list first frame (50 cached)", bench::median(list), "ms");
    // The fetches still waiting (some queued behind the six connections) end before the room's turn.
    service.on("GET", QStringLiteral("/api/v1/live/rooms"), test::FakeReply::close());
    env.platform.drainCalls();

    std::vector<double> room;
    for (int i = 0; i < kRuns; ++i) {
        const int before = service.count(QStringLiteral("/api/v1/live/room/class-1/token"));
        QElapsedTimer t;
        t.start();
        stack.push(new LiveRoomScreen(QStringLiteral("class-1"), QStringLiteral("晨读"), false));
        while (service.count(QStringLiteral("/api/v1/live/room/class-1/token")) == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        room.push_back(double(t.nsecsElapsed()) / 1e6);
        closeTop(stack);
    }
    bench::report("live room to token request", bench::median(room), "ms");
    return 0;
}
