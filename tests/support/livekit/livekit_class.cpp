/*
 * Sets up one live class against a real LiveKit server. The constructor starts the app's web
 * engine before the teacher's page exists, builds a TestPlatform over the app's rooms and shows a
 * navigation stack. start() launches the server, makes the fake service hand out tokens for the
 * class and loads the teacher's page. Then teacherJoins() and open() bring both sides into the
 * room. Every wait pumps the event loop until its condition holds or a deadline passes. The video
 * check reads the app page's video element through JavaScript and compares colours within a
 * tolerance.
 */
#include "support/livekit/livekit_class.h"

#include "live_web/live_web_page.h"
#include "live_web/live_web_room.h"
#include "platform/live_web_loader.h"
#include "screens/live_room_screen.h"
#include "widgets/live_video_view.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QWebEngineView>

namespace lumavo::test {

const QString LiveKitClass::kClassId = QStringLiteral("c1");

namespace {

// Pumps events in slices of at most 20 ms. done() is asked once more at the end, so a condition
// that turns true just as time runs out still counts.
bool spin(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer limit(limitMs);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

} // namespace

// The comma operator runs startEngine() before LiveKitTeacher is built. teacherPage is initialised
// before teacher because it is declared first, which lets the reference bind to it.
LiveKitClass::LiveKitClass()
    : teacherPage((startEngine(), std::make_unique<LiveKitTeacher>())), teacher(*teacherPage) {
    TestPlatform::Options options;
    options.liveRooms = rooms();
    platform = std::make_unique<TestPlatform>(options);
    stack.resize(420, 800);
    // A plain first page, so popToFirst() in the destructor removes the room page but leaves the
    // stack with a page.
    stack.push(new QWidget);
    stack.show();
}

LiveKitClass::~LiveKitClass() {
    stack.popToFirst();
    // Pages removed with deleteLater() are destroyed here, while the members they may use still
    // exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

namespace {

LiveWebLoader& loader() {
    // A function-local static: one loader for the whole process, built on its first use.
    static LiveWebLoader l(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
    return l;
}

} // namespace

LiveRooms* LiveKitClass::rooms() {
    return loader().rooms();
}

void LiveKitClass::startEngine() {
    loader().loadNow();
}

// `why` is written only on failure and must then point at a string.
bool LiveKitClass::start(QString* why) {
    if (!server.start()) {
        *why = QStringLiteral("LiveKit's server did not start:\n") + server.log();
        return false;
    }
    FakeService& service = platform->startService();
    serveLiveKitTokens(service, server, kClassId);
    if (!teacher.load()) {
        *why = QStringLiteral("the teacher's page did not load");
        return false;
    }
    return true;
}

QString LiveKitClass::teacherToken() const {
    // A token for identity "teacher" in class kClassId that may publish.
    LiveKitToken t = LiveKitToken::forServer(server, QStringLiteral("teacher"), kClassId);
    t.name = QStringLiteral("王老师");
    t.canPublish = true;
    return t.sign();
}

bool LiveKitClass::teacherJoins(const QString& colour) {
    teacher.setColour(colour);
    teacher.join(server.wsUrl(), teacherToken());
    return teacher.waitPublishing(kLimitMs);
}

LiveRoomScreen* LiveKitClass::open(bool host) {
    page = new LiveRoomScreen(kClassId, QStringLiteral("晨读"), host);
    // The page is the connection's context, so the connection goes with the page. joins keeps
    // counting across every page opened.
    QObject::connect(page, &LiveRoomScreen::joinFinished, page, [this] { ++joins; });
    stack.push(page);
    return page;
}

bool LiveKitClass::waitJoined(int n, int limitMs) {
    return spin([&] { return joins >= n; }, limitMs);
}

LiveWebPage* LiveKitClass::appPage() const {
    // Null when no page is open or its room is not a LiveWebRoom.
    auto* room = page ? dynamic_cast<LiveWebRoom*>(page->room()) : nullptr;
    return room ? room->page() : nullptr;
}

QVariant LiveKitClass::evalInAppPage(const QString& script) {
    LiveWebPage* web = appPage();
    if (!web)
        return {};
    // The wait also ends if the page is destroyed before it answers, or after 30 s. In either case
    // the result is an invalid QVariant.
    QPointer<LiveWebPage> alive = web;
    bool done = false;
    QVariant value;
    web->runJavaScript(script, [&](const QVariant& v) {
        value = v;
        done = true;
    });
    spin([&] { return done || !alive; }, 30000);
    return value;
}

QColor LiveKitClass::shownVideoColour() {
    if (!page)
        return {};
    auto* view = page->findChild<LiveVideoView*>();
    if (!view || !view->renderer() || !view->isVisible())
        return {};
    // What the page's video element shows, read back through a canvas at its centre.
    const QVariant v = evalInAppPage(QStringLiteral(
        "(function () { const v = document.getElementById('video');"
        " if (!v || v.readyState < 2 || !v.videoWidth) return '';"
        " const c = document.createElement('canvas'); c.width = v.videoWidth; c.height = v.videoHeight;"
        " const g = c.getContext('2d'); g.drawImage(v, 0, 0);"
        " const d = g.getImageData(c.width >> 1, c.height >> 1, 1, 1).data;"
        " return d[0] + ',' + d[1] + ',' + d[2]; })()"));
    // The script returns '' until a frame is ready, so the split gives one element and the colour
    // stays invalid.
    const QStringList rgb = v.toString().split(QLatin1Char(','));
    if (rgb.size() != 3)
        return {};
    return QColor(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
}

// Each channel may differ by at most 60. For example, (200,30,40) is near #ff0000 (255,0,0): the
// differences are 55, 30 and 40. An invalid colour on either side is never near.
bool LiveKitClass::near(const QColor& a, const QColor& b) {
    return a.isValid() && b.isValid() && qAbs(a.red() - b.red()) <= 60 && qAbs(a.green() - b.green()) <= 60 &&
           qAbs(a.blue() - b.blue()) <= 60;
}

bool LiveKitClass::waitVideoNear(const QColor& colour, int limitMs) {
    QDeadlineTimer limit(limitMs);
    do {
        if (near(shownVideoColour(), colour))
            return true;
        // A spin whose condition is never true is a pause of about 50 ms that keeps events
        // flowing. The do-while checks at least once, even with a limit of 0.
        spin([] { return false; }, 50);
    } while (!limit.hasExpired());
    return false;
}

bool LiveKitClass::showsPlaceholder() const {
    if (!page)
        return false;
    QWidget* off = page->findChild<QWidget*>(QStringLiteral("videoOff"));
    // The placeholder counts only while no LiveVideoView exists under the page at all.
    return off && off->isVisible() && !page->findChild<LiveVideoView*>();
}

} // namespace lumavo::test
