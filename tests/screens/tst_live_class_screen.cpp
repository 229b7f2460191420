/*
 * Drives the live class list screen against a fake HTTP service and the stored preferences,
 * checking what it shows, what it caches, and how it handles failures, stale replies, wipes and
 * being closed. Each test makes a TestPlatform and registers canned or stalled replies for the
 * rooms path. It can seed the cache through the service's own parser, then builds a Shown page and
 * waits on loadFinished. The cache is read back as its raw stored text, so a test can tell an
 * unchanged cache from a rewritten one. The last tests follow a card's buttons into the room
 * screen, the reminder snack bar and the recording opener.
 */
#include "core/json.h"
#include "platform/preferences_store.h"
#include "screens/home_page_new.h"
#include "screens/live_class_screen.h"
#include "screens/live_room_screen.h"
#include "services/live_class_service.h"
#include "services/local_data_wipe.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/run_task.h"
#include "support/test_platform.h"
#include "ui/app_bar.h"
#include "ui/card.h"
#include "ui/chip.h"
#include "ui/gradient_card.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

namespace {

const QString kRooms = QStringLiteral("/api/v1/live/rooms");
// Two rooms: the first is live and the second is scheduled with a time but no status. Several
// tests expect exactly two cards from this reply.
const QByteArray kTwo = R"({"rooms":[{"class_id":"a","title":"晨读","host_id":"王老师","status":"live"},
    {"class_id":"b","title":"晚祷","host_id":"李老师","status":"scheduled","scheduled_at":"2026-03-02T19:30:00"}]})";

// The list page on a navigation stack in a shown window.
struct Shown {
    NavigationStack stack;
    QPointer<LiveClassScreen> page;
    Shown() {
        stack.resize(420, 800);
        // A plain widget goes in first, so the list is not the bottom page of the stack.
        stack.push(new QWidget);
        page = new LiveClassScreen;
        stack.push(page);
        stack.show();
    }
    QList<Card*> cards() const {
        QList<Card*> out;
        // Probes the names liveClass_0, liveClass_1 and so on, stopping at the first one missing,
        // so the result holds only an unbroken run that starts at 0.
        for (int i = 0;; ++i) {
            auto* c = page->findChild<Card*>(QStringLiteral("liveClass_%1").arg(i));
            if (!c)
                return out;
            out << c;
        }
    }
    QString cardText(int i, const char* name) const {
        auto* l = cards().value(i)->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
    QString badge(int i) const { return cards().value(i)->findChild<Chip*>("statusBadge")->text(); }
    QString snack() const {
        // Empty when the page shows no snack bar.
        SnackBar* bar = SnackBar::current(page);
        return bar ? bar->text() : QString();
    }
};

void cacheTwo() {
    // Goes through the service's own parser, so the seeded cache has the shape a real reply would
    // leave; the parse of kTwo must succeed because its result is dereferenced.
    LiveClassService::cacheClasses(*LiveClassService::_parseRooms(kTwo));
}

QString cachedText(TestPlatform& p) {
    return p.prefs().getString(LiveClassService::kCacheKey).value_or(QStringLiteral("<none>"));
}

} // namespace

class TestLiveClassScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    void cleanup() { flushPostedEvents(); }

    void showsTheServiceListAndCachesIt() {
        TestPlatform p;
        p.startService().on("GET", kRooms, FakeReply::json(200, kTwo));
        Shown s;
        // The loading placeholder exists straight after the page is shown, before any reply could
        // have arrived.
        QVERIFY(s.page->findChild<QWidget*>("liveClassLoading"));
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        QCOMPARE(s.cards().size(), 2);
        QCOMPARE(s.cardText(0, "classTitle"), QStringLiteral("晨读"));
        // The host label puts a fixed prefix ahead of the host id.
        QCOMPARE(s.cardText(0, "classHost"), QStringLiteral("讲师：王老师"));
        QCOMPARE(s.badge(0), QStringLiteral("进行中"));
        QVERIFY(s.cards()[0]->findChild<QPushButton*>("joinButton"));
        QCOMPARE(s.badge(1), QStringLiteral("即将开始"));
        // The scheduled time is shown with a space in place of the "T" and without its seconds.
        QCOMPARE(s.cardText(1, "classTime"), QStringLiteral("2026-03-02 19:30"));
        QCOMPARE(LiveClassService::getCachedClasses().size(), 2);
        QCOMPARE(s.page->appBar()->title(), QStringLiteral("直播课堂"));
    }

    // A list asked for before a wipe of the local data and answered after it is neither cached nor shown.
    void listAnsweredAfterAWipeIsDropped() {
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", kRooms, FakeReply::stall());
        cacheTwo();
        Shown s;
        // The two cached cards are on screen while the request is still held.
        QCOMPARE(s.cards().size(), 2);
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        // Waits until the service holds the request, so the wipe below falls between the request
        // and its answer.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        runTask(LocalDataWipe::wipeAll(false));
        svc.releaseStalled(FakeReply::json(200, kTwo));
        QVERIFY(done.wait(5000));
        // The key is gone entirely, whereas an empty answer stores "[]".
        QVERIFY(!p.prefs().contains(LiveClassService::kCacheKey));
        // QTRY is used because the cards are removed while the late answer is handled, which may
        // come after loadFinished.
        QTRY_COMPARE(s.cards().size(), 0);
    }

    void cachedListStaysWhenTheServiceIsUnreachable() {
        TestPlatform p;
        p.startService().on("GET", kRooms, FakeReply::close());
        cacheTwo();
        const QString before = cachedText(p);
        {
            Shown s;
            // The cached cards at once, before any answer.
            QCOMPARE(s.cards().size(), 2);
            // With cached cards on screen, the page does not report itself as loading, even though
            // a request is under way.
            QVERIFY(!s.page->isLoading());
            QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
            QVERIFY(done.wait(5000));
            QVERIFY(s.page->hasFailed());
            QVERIFY(s.page->findChild<QWidget*>("liveClassFailure"));
            // After the failure, the failure face replaces the cards, yet the stored list is left
            // alone.
            QVERIFY(s.cards().isEmpty());
        }
        // The first page ended with its scope; draining posted events lets any deferred work from
        // it run before the cache is compared.
        flushPostedEvents();
        QCOMPARE(cachedText(p), before);
        Shown again;
        // A fresh page shows the untouched cache again.
        QCOMPARE(again.cards().size(), 2);
    }

    void longListsComeInFull() {
        TestPlatform p; // offline: the cached list stays
        QList<LiveClassInfo> many;
        // The titles "0" to "22" let the last card be checked by its text.
        for (int i = 0; i < 23; ++i) {
            LiveClassInfo c;
            c.title = QString::number(i);
            many << c;
        }
        LiveClassService::cacheClasses(many);
        Shown s;
        QVERIFY(!s.cards().isEmpty());
        // Cards can still be arriving after the first ones appear, so the count is checked only
        // once none are pending.
        QVERIFY(TestPlatform::spinUntil([&] { return !s.page->cardsPending(); }));
        QCOMPARE(s.cards().size(), 23);
        QCOMPARE(s.cardText(22, "classTitle"), QStringLiteral("22"));
        // In list order, each card in its place.
        auto* column = s.cards()[0]->parentWidget()->layout();
        // The column's first 23 items must be the cards in list order, with nothing placed ahead
        // of them.
        for (int i = 0; i < 23; ++i)
            QCOMPARE(column->itemAt(i)->widget(), s.cards()[i]);
    }

    void failuresKeepTheCache_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Each row is a reply the page must treat as a failure: a member of the wrong type, rooms
        // that are not an array, a body that is not JSON, and a 503.
        QTest::newRow("wrong member type")
            << 200 << QByteArray(R"({"rooms":[{"class_id":"x","is_host":"no"}]})");
        QTest::newRow("rooms not an array") << 200 << QByteArray(R"({"rooms":"none"})");
        QTest::newRow("not json") << 200 << QByteArray("oops");
        QTest::newRow("503") << 503 << QByteArray("{}");
    }
    void failuresKeepTheCache() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        TestPlatform p;
        p.startService().on("GET", kRooms, FakeReply::json(status, body));
        cacheTwo();
        const QString before = cachedText(p);
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        QVERIFY(s.page->hasFailed());
        // Whatever the failure, the cache text matches what it was byte for byte.
        QCOMPARE(cachedText(p), before);
    }

    void retryLoadsAgain() {
        TestPlatform p;
        FakeService& service = p.startService();
        // once answers only the first request, with a 500; later requests fall through to the 200
        // reply registered by on.
        service.once("GET", kRooms, FakeReply::json(500, "{}"));
        service.on("GET", kRooms, FakeReply::json(200, kTwo));
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        auto* retry = s.page->findChild<QPushButton*>("retryButton");
        QVERIFY(retry);
        // The last label of the failure face holds the failure text.
        QCOMPARE(s.page->findChild<QWidget*>("liveClassFailure")->findChildren<QLabel*>().last()->text(),
                 QStringLiteral("加载失败"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(done.wait(5000));
        QVERIFY(!s.page->hasFailed());
        QCOMPARE(s.cards().size(), 2);
        // Two requests in all: the first load and exactly one retry.
        QCOMPARE(service.count(kRooms), 2);
    }

    void emptyListClearsTheCache() {
        TestPlatform p;
        p.startService().on("GET", kRooms, FakeReply::json(200, R"({"rooms":[]})"));
        cacheTwo();
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        QCOMPARE(s.page->findChild<QLabel*>("liveClassEmpty")->text(), QStringLiteral("暂无直播课堂"));
        QVERIFY(LiveClassService::getCachedClasses().isEmpty());
        // An empty answer is stored as the text "[]" instead of removing the key, unlike a wipe.
        QCOMPARE(cachedText(p), QStringLiteral("[]"));
    }

    void noOriginKeepsTheCachedList() {
        TestPlatform p; // offline: no origin
        cacheTwo();
        const QString before = cachedText(p);
        Shown s;
        // Nothing to ask: the load ends at once.
        QVERIFY(TestPlatform::spinUntil([&] { return !s.page->isLoading(); }));
        QCOMPARE(s.cards().size(), 2);
        // Having no origin is not a failure: the cached list stays and no failure face appears.
        QVERIFY(!s.page->hasFailed());
        QCOMPARE(cachedText(p), before);
    }

    void refreshOvertakesTheLoadBefore() {
        TestPlatform p;
        FakeService& service = p.startService();
        // Only the first request stalls; the refresh gets the two-room reply.
        service.once("GET", kRooms, FakeReply::stall());
        service.on("GET", kRooms, FakeReply::json(200, kTwo));
        Shown s;
        QVERIFY(TestPlatform::spinUntil([&] { return service.stalledCount() == 1; }));
        // The spy is made after the first load began, so it counts only the refresh and anything
        // the stale reply might emit.
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QTest::mouseClick(s.page->findChild<QToolButton*>("refreshAction"), Qt::LeftButton);
        QVERIFY(done.wait(5000));
        QCOMPARE(s.cards().size(), 2);
        // The first load ends late with an empty list: it is ignored.
        service.releaseStalled(FakeReply::json(200, R"({"rooms":[]})"));
        // Waiting until no call is in flight makes sure the stale reply has been delivered; the
        // spy still holding one entry shows that this reply ended no load.
        QVERIFY(TestPlatform::spinUntil([&] { return p.callsInFlight() == 0; }));
        QCOMPARE(done.size(), 1);
        QCOMPARE(s.cards().size(), 2);
        QCOMPARE(LiveClassService::getCachedClasses().size(), 2);
    }

    void closingMidLoadIgnoresTheResult() {
        TestPlatform p;
        FakeService& service = p.startService();
        service.on("GET", kRooms, FakeReply::stall());
        {
            Shown s;
            QVERIFY(TestPlatform::spinUntil([&] { return service.stalledCount() == 1; }));
            // popNow, followed by draining posted events, deletes the page, which the null
            // QPointer confirms.
            s.stack.popNow();
            flushPostedEvents();
            QVERIFY(!s.page);
            service.releaseStalled(FakeReply::json(200, kTwo));
            QVERIFY(TestPlatform::spinUntil([&] { return p.callsInFlight() == 0; }));
        }
        // The reply arrived after the page was gone and left nothing in the cache.
        QVERIFY(LiveClassService::getCachedClasses().isEmpty());
    }

    void cardsByState_data() {
        QTest::addColumn<QByteArray>("room");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("action");
        // The last column is the shown time, and rows with no usable time show the fake clock's
        // current moment. A scheduled time already in the past, with no status, counts as live.
        QTest::addColumn<QString>("time");
        // Now is 2026-03-01 09:00 in Asia/Shanghai.
        QTest::newRow("scheduled an hour ago is live")
            << QByteArray(R"({"title":"T","scheduled_at":"2026-03-01T08:00:00"})") << "进行中"
            << "joinButton"
            << "2026-03-01 08:00";
        QTest::newRow("no times at all") << QByteArray(R"({"title":"T"})") << "即将开始"
                                         << "reminderButton"
                                         << "2026-03-01 09:00";
        // An ended class with an empty recording URL gets the note instead of a recording button,
        // and its start time is the one shown.
        QTest::newRow("ended without recording")
            << QByteArray(
                   R"({"title":"T","status":"ended","recording_url":"","started_at":"2026-02-27T10:00Z"})")
            << "已结束"
            << "endedNote"
            << "2026-02-27 10:00";
        QTest::newRow("ended with recording")
            << QByteArray("{\"title\":\"T\",\"status\":\"ended\",\"recording_url\":\"https://v.example/1\"}")
            << "已结束（有回放）"
            << "recordingButton"
            << "2026-03-01 09:00";
        // A time with a Z suffix shows the same hour as one without, so the display is not shifted
        // into the local zone.
        QTest::newRow("noon UTC stays 12:00")
            << QByteArray(R"({"title":"T","scheduled_at":"2026-03-05T12:00:00Z"})") << "即将开始"
            << "reminderButton"
            << "2026-03-05 12:00";
        QTest::newRow("noon local") << QByteArray(R"({"title":"T","scheduled_at":"2026-03-05T12:00:00"})")
                                    << "即将开始"
                                    << "reminderButton"
                                    << "2026-03-05 12:00";
    }
    void cardsByState() {
        QFETCH(QByteArray, room);
        QFETCH(QString, badge);
        QFETCH(QString, action);
        QFETCH(QString, time);
        TestPlatform p;
        // Wraps the row's single room object in a rooms array.
        p.startService().on("GET", kRooms, FakeReply::json(200, R"({"rooms":[)" + room + "]}"));
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        QCOMPARE(s.badge(0), badge);
        QVERIFY(s.cards()[0]->findChild<QWidget*>(action));
        QCOMPARE(s.cardText(0, "classTime"), time);
        // Only the row for an ended class without a recording has the note label to read.
        if (action == u"endedNote")
            QCOMPARE(s.cardText(0, "endedNote"), QStringLiteral("课堂已结束，回放待上传"));
    }

    void joinOpensTheLiveRoom() {
        TestPlatform p;
        p.startService().on(
            "GET", kRooms,
            FakeReply::json(200, "{\"rooms\":[{\"class_id\":\"c7\",\"title\":\"晨读\",\"status\":\"live\","
                                 "\"is_host\":true}]}"));
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        QTest::mouseClick(s.cards()[0]->findChild<QPushButton*>("joinButton"), Qt::LeftButton);
        // The room screen is on top straight after the click, with no event loop run in between.
        auto* room = qobject_cast<LiveRoomScreen*>(s.stack.top());
        QVERIFY(room);
        QCOMPARE(room->classId(), QStringLiteral("c7"));
        // The room's host flag and its title come from the card's class.
        QVERIFY(room->isHost());
        QCOMPARE(room->appBar()->title(), QStringLiteral("晨读"));
    }

    // The room backend (a web engine, slow to load) gets ready while the user looks at a list with a
    // class to join, once the list is on screen, so the tap on "加入直播" does not wait for it.
    void aListWithALiveClassPreparesTheRooms_data() {
        QTest::addColumn<QByteArray>("rooms");
        QTest::addColumn<int>("prepared");
        QTest::newRow("a class is live") << kTwo << 1;
        QTest::newRow("none is live")
            << QByteArray(
                   R"({"rooms":[{"class_id":"b","status":"scheduled","scheduled_at":"2026-03-02T19:30:00"},)"
                   R"({"class_id":"c","status":"ended"}]})")
            << 0;
        QTest::newRow("empty") << QByteArray(R"({"rooms":[]})") << 0;
    }
    void aListWithALiveClassPreparesTheRooms() {
        QFETCH(QByteArray, rooms);
        QFETCH(int, prepared);
        TestPlatform p;
        p.startService().on("GET", kRooms, FakeReply::json(200, rooms));
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        // Runs the frame that showed the list; the warm-up must not happen in it.
        QCoreApplication::processEvents();
        QCOMPARE(p.liveRooms.warmUpCalls, 0); // not in the frame that shows the list
        // Advancing the fake clock by the delay fires the warm-up, but only for a list that has a
        // live class.
        p.clock.advance(LiveClassScreen::kWarmUpDelayMs);
        QCoreApplication::processEvents();
        QCOMPARE(p.liveRooms.warmUpCalls, prepared);
        // Once per page: a refresh asks nothing more.
        s.page->reload();
        QVERIFY(done.wait(5000));
        p.clock.advance(LiveClassScreen::kWarmUpDelayMs);
        QCoreApplication::processEvents();
        QCOMPARE(p.liveRooms.warmUpCalls, prepared);
        // Preparing the backend creates no room object.
        QCOMPARE(p.liveRooms.created, 0);
    }

    void reminderSaysWhen() {
        TestPlatform p;
        p.startService().on("GET", kRooms,
                            FakeReply::json(200,
                                            R"({"rooms":[{"title":"晨读"},)"
                                            R"({"title":"晚祷","scheduled_at":"2026-03-02T19:30:00"}]})"));
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        QTest::mouseClick(s.cards()[0]->findChild<QPushButton*>("reminderButton"), Qt::LeftButton);
        // A class with no scheduled time gets placeholder wording in the reminder where the time
        // would be.
        QCOMPARE(s.snack(), QStringLiteral("「晨读」开播时间：时间待定，开播后请回到本页加入"));
        QTest::mouseClick(s.cards()[1]->findChild<QPushButton*>("reminderButton"), Qt::LeftButton);
        QCOMPARE(s.snack(), QStringLiteral("「晚祷」开播时间：2026-03-02 19:30，开播后请回到本页加入"));
        // The reminder stays up for 4000 ms.
        QCOMPARE(SnackBar::current(s.page)->duration(), 4000);
    }

    void recordingOpensInTheBrowser() {
        TestPlatform p;
        p.startService().on(
            "GET", kRooms,
            FakeReply::json(
                200, "{\"rooms\":[{\"status\":\"ended\",\"recording_url\":\"https://v.example/1.mp4\"},"
                     "{\"status\":\"ended\",\"recording_url\":\"ftp://v.example/2.mp4\"}]}"));
        Shown s;
        QSignalSpy done(s.page, &LiveClassScreen::loadFinished);
        QVERIFY(done.wait(5000));
        QTest::mouseClick(s.cards()[0]->findChild<QPushButton*>("recordingButton"), Qt::LeftButton);
        // Only the https recording is handed to the URL opener, and opening it shows no snack bar.
        QCOMPARE(p.urlOpener.opened, QList<QUrl>{QUrl(QStringLiteral("https://v.example/1.mp4"))});
        QCOMPARE(s.snack(), QString());
        QTest::mouseClick(s.cards()[1]->findChild<QPushButton*>("recordingButton"), Qt::LeftButton);
        // The ftp link is refused before it reaches the opener: the opener's list still holds one
        // URL, and the snack bar reports the refusal.
        QCOMPARE(p.urlOpener.opened.size(), 1);
        QCOMPARE(s.snack(), QStringLiteral("无法打开回放链接"));
        // Dismissed so that the next check sees a new snack bar and not this one.
        SnackBar::current(s.page)->dismiss();
        // The opener now reports failure, which gives the same message as a refused link.
        p.urlOpener.result = false;
        QTest::mouseClick(s.cards()[0]->findChild<QPushButton*>("recordingButton"), Qt::LeftButton);
        QCOMPARE(s.snack(), QStringLiteral("无法打开回放链接"));
    }

    void homeCardOpensTheList() {
        TestPlatform p;
        NavigationStack stack;
        stack.resize(420, 860);
        auto* home = new HomePageNew;
        stack.push(home);
        stack.show();
        QCoreApplication::processEvents();
        // The home page's live class card pushes the list screen synchronously on click.
        QTest::mouseClick(home->findChild<GradientCard*>("liveClassCard"), Qt::LeftButton);
        auto* top = qobject_cast<LiveClassScreen*>(stack.top());
        QVERIFY(top);
        // With no service and nothing cached, the list ends up empty and shows the empty label.
        QVERIFY(TestPlatform::spinUntil([&] { return !top->isLoading(); }));
        QVERIFY(top->findChild<QLabel*>("liveClassEmpty"));
    }
};

QTEST_MAIN(TestLiveClassScreen)
#include "tst_live_class_screen.moc"
