/*
 * Tests the live-class model and service: how LiveClassInfo::fromJson reads room objects, with
 * fallback keys and strict types, how scheduled times are parsed and shown on cards, and how
 * status text and color follow from a fixed "now". It also covers the preferences cache round
 * trip, the rooms fetch through a fake service, and the check that guards opening recording links.
 * Each slot builds its own TestPlatform, which supplies the preferences store, fake service, clock
 * and URL opener that the static service calls reach. Data-driven slots pair a _data table with a
 * slot that fetches the same columns by name.
 */
#include "core/json.h"
#include "core/live_class_info.h"
#include "platform/preferences_store.h"
#include "services/live_class_service.h"
#include "support/device_token.h"
#include "support/test_platform.h"

#include <QTest>
#include <qfloat16.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// The path that the fake service is told to answer and whose recorded requests the token test
// reads.
const QString kRooms = QStringLiteral("/api/v1/live/rooms");

// Dereferences the parse result without checking it, so only valid JSON literals may be passed.
Json obj(const char* text) {
    return *parseJson(QByteArray(text));
}

// An instant on the fixed test day in UTC; times() also compares timeSpec, so utc(12) and
// local(12) are not interchangeable there.
QDateTime utc(int h, int m = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(2026, 3, 1), QTime(h, m, s, ms), Qt::UTC);
}

// Same wall-clock time in the local zone, which is what zone-less and date-only inputs are
// expected to become.
QDateTime local(int h, int m = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(2026, 3, 1), QTime(h, m, s, ms), Qt::LocalTime);
}

// Needs p.startService() first; nullopt means the fetch failed, while an empty list is a
// successful empty answer.
std::optional<QList<LiveClassInfo>> fetchWith(TestPlatform& p, const FakeReply& reply) {
    p.service().on("GET", kRooms, reply);
    return runTask(LiveClassService::getLiveClasses());
}

} // namespace

class TestLiveClassService : public QObject {
    Q_OBJECT
private slots:
    // Checks that id stands in for class_id and teacher for host_id, and that a missing status
    // reads as "scheduled".
    void membersAndFallbacks() {
        const auto a = LiveClassInfo::fromJson(obj(R"({"id":"c1","teacher":"王老师","title":"晨读"})"));
        QVERIFY(a);
        QCOMPARE(a->classId, QStringLiteral("c1"));
        QCOMPARE(a->hostId, QStringLiteral("王老师"));
        QCOMPARE(a->status, QStringLiteral("scheduled"));
        QVERIFY(!a->isHost);
        QVERIFY(!a->hasRecording());
        // Null values count as absent, so the fallbacks still apply; is_host appears twice, null
        // then true, and the test expects true.
        const auto b = LiveClassInfo::fromJson(
            obj(R"({"class_id":null,"id":"c2","host_id":null,"teacher":"李","status":null,"is_host":null,)"
                R"("recording_url":"","stage_id":"stage_03","section_id":"3.2","is_host":true})"));
        QVERIFY(b);
        QCOMPARE(b->classId, QStringLiteral("c2"));
        QCOMPARE(b->hostId, QStringLiteral("李"));
        QCOMPARE(b->status, QStringLiteral("scheduled"));
        QVERIFY(b->isHost);
        // An empty recording_url is kept as a present empty string, yet hasRecording() still
        // reports false.
        QCOMPARE(b->recordingUrl, std::optional<QString>(QString()));
        QVERIFY(!b->hasRecording());
        QCOMPARE(b->stageId, QStringLiteral("stage_03"));
        QCOMPARE(b->sectionId, QStringLiteral("3.2"));
        // An object with no keys is still readable and yields empty strings.
        const auto empty = LiveClassInfo::fromJson(Json::object());
        QVERIFY(empty);
        QCOMPARE(empty->classId, QString());
        QCOMPARE(empty->title, QString());
    }

    // A key that is present with the wrong type makes fromJson return nothing, rather than the
    // field being skipped; this holds for the fallback id too.
    void wrongTypesMakeTheObjectUnreadable_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("number id") << QByteArray(R"({"class_id":7})");
        QTest::newRow("number fallback id") << QByteArray(R"({"id":7})");
        QTest::newRow("title array") << QByteArray(R"({"title":["a"]})");
        QTest::newRow("teacher object") << QByteArray(R"({"teacher":{}})");
        QTest::newRow("status bool") << QByteArray(R"({"status":true})");
        QTest::newRow("recording number") << QByteArray(R"({"recording_url":1})");
        QTest::newRow("is_host text") << QByteArray(R"({"is_host":"true"})");
        QTest::newRow("is_host number") << QByteArray(R"({"is_host":1})");
        QTest::newRow("stage number") << QByteArray(R"({"stage_id":3})");
        // The number 3.2 is rejected, while the string "3.2" is accepted in membersAndFallbacks.
        QTest::newRow("section number") << QByteArray(R"({"section_id":3.2})");
        QTest::newRow("not an object") << QByteArray(R"(["c1"])");
    }
    void wrongTypesMakeTheObjectUnreadable() {
        QFETCH(QByteArray, json);
        QVERIFY(!LiveClassInfo::fromJson(*parseJson(json)));
    }

    // An invalid scheduled value means scheduledAt must be absent; shown is what cardTime renders,
    // as yyyy-MM-dd HH:mm.
    void times_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("scheduled"); // invalid: missing
        QTest::addColumn<QString>("shown");
        QTest::newRow("Z") << QByteArray(R"({"scheduled_at":"2026-03-01T12:00:00Z"})") << utc(12)
                           << "2026-03-01 12:00";
        QTest::newRow("no zone") << QByteArray(R"({"scheduled_at":"2026-03-01T12:00:00"})") << local(12)
                                 << "2026-03-01 12:00";
        // The offset is removed: 20:30 at +08:00 minus 8 hours gives 12:30 UTC.
        QTest::newRow("offset to UTC") << QByteArray(R"({"scheduled_at":"2026-03-01T20:30:00+08:00"})")
                                       << utc(12, 30) << "2026-03-01 12:30";
        // A space is accepted as the separator, and the fraction .9996 is cut to 999 ms instead of
        // rounding up to 12:00:02.
        QTest::newRow("space and long fraction")
            << QByteArray(R"({"scheduled_at":"2026-03-01 12:00:01.9996Z"})") << utc(12, 0, 1, 999)
            << "2026-03-01 12:00";
        // A bare date becomes local midnight.
        QTest::newRow("date only") << QByteArray(R"({"scheduled_at":"2026-03-01"})") << local(0)
                                   << "2026-03-01 00:00";
        // A null scheduled_at falls through to start_time, which may omit seconds.
        QTest::newRow("start_time fallback")
            << QByteArray(R"({"scheduled_at":null,"start_time":"2026-03-01T08:00Z"})") << utc(8)
            << "2026-03-01 08:00";
        QTest::newRow("unparsable") << QByteArray(R"({"scheduled_at":"tomorrow"})") << QDateTime() << "";
        // A numeric time is dropped, but the object stays readable, unlike the wrongly typed keys
        // in the table above.
        QTest::newRow("number") << QByteArray(R"({"scheduled_at":1772366400})") << QDateTime() << "";
        // The instant must have a year from 1 to 9999 in UTC, where the cache writes it.
        QTest::newRow("first instant")
            << QByteArray(R"({"scheduled_at":"0001-01-01T00:00:00Z"})")
            << QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC) << "0001-01-01 00:00";
        // The upper bound keeps its milliseconds.
        QTest::newRow("last instant")
            << QByteArray(R"({"scheduled_at":"9999-12-31T23:59:59.999Z"})")
            << QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC) << "9999-12-31 23:59";
        // 00:30 at +01:00 is 23:30 UTC on the last day of year 0, which is outside the range, so
        // the time is dropped.
        QTest::newRow("offset before year 1")
            << QByteArray(R"({"scheduled_at":"0001-01-01T00:30:00+01:00"})") << QDateTime() << "";
        // 23:30 at -01:00 is 00:30 UTC on the first day of year 10000, which is also dropped.
        QTest::newRow("offset past year 9999")
            << QByteArray(R"({"scheduled_at":"9999-12-31T23:30:00-01:00"})") << QDateTime() << "";
    }
    // QDateTime equality compares instants, so the separate timeSpec check is what tells a local
    // value from a UTC one.
    void times() {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, scheduled);
        QFETCH(QString, shown);
        const auto info = LiveClassInfo::fromJson(*parseJson(json));
        QVERIFY(info);
        QCOMPARE(info->scheduledAt.has_value(), scheduled.isValid());
        if (!scheduled.isValid())
            return;
        QCOMPARE(*info->scheduledAt, scheduled);
        QCOMPARE(info->scheduledAt->timeSpec(), scheduled.timeSpec());
        QCOMPARE(LiveClassInfo::cardTime(*info->scheduledAt), shown);
    }

    // Rows show that an explicit status outranks the times, and that without a status the times
    // are compared with now.
    void states_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("color");
        // Now is 2026-03-01 09:00 local (01:00 UTC).
        QTest::newRow("live by status")
            << QByteArray(R"({"status":"live","ended_at":"2026-02-01T00:00Z"})") << "进行中" << 0xFFF44336u;
        // The status says ended even though an 08:30 schedule before now would otherwise read as
        // live.
        QTest::newRow("ended by status")
            << QByteArray(R"({"status":"ended","scheduled_at":"2026-03-01T08:30:00"})") << "已结束"
            << 0xFFFF9800u;
        QTest::newRow("ended with recording")
            << QByteArray("{\"status\":\"ended\",\"recording_url\":\"https://v.example/r.mp4\"}")
            << "已结束（有回放）" << 0xFF4CAF50u;
        // With no status, a start one hour before now counts as live.
        QTest::newRow("scheduled an hour ago")
            << QByteArray(R"({"scheduled_at":"2026-03-01T08:00:00"})") << "进行中" << 0xFFF44336u;
        // A start at 00:30Z is 08:30 local, and the end at 10:00 is still ahead of 09:00, so the
        // class is live.
        QTest::newRow("started, end still to come")
            << QByteArray(R"({"started_at":"2026-03-01T00:30Z","ended_at":"2026-03-01T10:00:00"})")
            << "进行中" << 0xFFF44336u;
        // The end at 00:30Z is 08:30 local, which is before 09:00, so the class has ended.
        QTest::newRow("past its end")
            << QByteArray(R"({"started_at":"2026-03-01T07:00:00","ended_at":"2026-03-01T00:30Z"})")
            << "已结束" << 0xFFFF9800u;
        QTest::newRow("coming") << QByteArray(R"({"scheduled_at":"2026-03-01T10:00:00"})") << "即将开始"
                                << 0xFF2196F3u;
        QTest::newRow("no times") << QByteArray("{}") << "即将开始" << 0xFF2196F3u;
        // An unrecognised status with no times falls back to the upcoming text and color.
        QTest::newRow("unknown status, no times")
            << QByteArray(R"({"status":"paused"})") << "即将开始" << 0xFF2196F3u;
    }
    void states() {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(quint32, color);
        // A fixed now keeps every row independent of when the test runs.
        const QDateTime now = local(9);
        const auto info = LiveClassInfo::fromJson(*parseJson(json));
        QVERIFY(info);
        QCOMPARE(info->statusText(now), text);
        QCOMPARE(info->statusColor(now), color);
    }

    // A UTC time is stored with Z and milliseconds, a local time without a zone suffix, and the
    // derived has_recording flag is written as well.
    void cacheReadsBackTheSameValues() {
        TestPlatform p;
        LiveClassInfo a;
        a.classId = QStringLiteral("c1");
        a.title = QStringLiteral("晨读");
        a.hostId = QStringLiteral("王");
        a.scheduledAt = utc(12, 0, 0, 250);
        a.startedAt = local(9, 5);
        a.status = QStringLiteral("live");
        a.recordingUrl = QStringLiteral("https://v.example/r");
        a.isHost = true;
        a.stageId = QStringLiteral("stage_01");
        a.sectionId = QStringLiteral("1.2");
        LiveClassInfo b;
        b.classId = QStringLiteral("c2");
        LiveClassService::cacheClasses({a, b});
        // Reads the raw text stored under kCacheKey to check the written form, not just the round
        // trip.
        const Json stored = *parseJson(p.prefs().getString(LiveClassService::kCacheKey)->toUtf8());
        QCOMPARE(stored[0]["scheduled_at"], Json("2026-03-01T12:00:00.250Z"));
        QCOMPARE(stored[0]["started_at"], Json("2026-03-01T09:05:00"));
        QCOMPARE(stored[0]["has_recording"], Json(true));
        // Fields that b never set are written as the default Json value.
        QCOMPARE(stored[1]["ended_at"], Json());
        QCOMPARE(stored[1]["recording_url"], Json());
        const QList<LiveClassInfo> back = LiveClassService::getCachedClasses();
        QCOMPARE(back.size(), 2);
        QVERIFY(back[0] == a);
        // Equality would accept a converted instant, so the UTC spec is checked on its own.
        QCOMPARE(back[0].scheduledAt->timeSpec(), Qt::UTC);
        QVERIFY(back[1] == b);
    }

    // Whatever a list holds, the cache reads it back the same.
    void cacheReadsBackEveryTimeTheListTook_data() {
        QTest::addColumn<QString>("time");
        QTest::newRow("first instant") << "0001-01-01T00:00:00Z";
        QTest::newRow("last instant") << "9999-12-31T23:59:59.999Z";
        // This converts to before year 1 in UTC, so the listed time is absent; the cache must read
        // back that absence.
        QTest::newRow("offset before year 1") << "0001-01-01T00:59:59+01:00";
        // 20:00 at -04:00 is midnight starting year 10000 in UTC, so again there is no value to
        // keep.
        QTest::newRow("offset past year 9999") << "9999-12-31T20:00:00-04:00";
        QTest::newRow("local first day") << "0001-01-01T00:00:00";
        QTest::newRow("local last day") << "9999-12-31T23:59:00";
    }
    void cacheReadsBackEveryTimeTheListTook() {
        QFETCH(QString, time);
        TestPlatform p;
        const QByteArray body = QStringLiteral(R"({"rooms":[{"class_id":"c1","scheduled_at":"%1",)"
                                               R"("started_at":"%1","ended_at":"%1"}]})")
                                    .arg(time)
                                    .toUtf8();
        // Parsing the body directly gives exactly the values a room listing yields.
        const auto listed = LiveClassService::_parseRooms(body);
        QVERIFY(listed);
        QCOMPARE(listed->size(), 1);
        LiveClassService::cacheClasses(*listed);
        const QList<LiveClassInfo> back = LiveClassService::getCachedClasses();
        QCOMPARE(back.size(), 1);
        // These compare optionals, so an absent time must stay absent after the cache.
        QCOMPARE(back[0].scheduledAt, listed->first().scheduledAt);
        QCOMPARE(back[0].startedAt, listed->first().startedAt);
        QCOMPARE(back[0].endedAt, listed->first().endedAt);
        QVERIFY(back[0] == listed->first());
    }

    // Anything other than an array of readable objects reads back as an empty list, never a
    // partial one.
    void unreadableCacheIsEmpty_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("not json") << "[{";
        QTest::newRow("an object") << R"({"rooms":[]})";
        // The readable first item is lost as well, because the second has a numeric title.
        QTest::newRow("a bad item") << R"([{"class_id":"a"},{"title":5}])";
        QTest::newRow("a string item") << R"(["a"])";
    }
    void unreadableCacheIsEmpty() {
        QFETCH(QString, text);
        TestPlatform p;
        p.prefs().setString(LiveClassService::kCacheKey, text);
        QVERIFY(LiveClassService::getCachedClasses().isEmpty());
    }

    // A missing or null rooms key counts as an empty list; a mistyped rooms value, any bad item,
    // an array body, non-JSON text or a non-200 status fails the whole fetch.
    void fetch_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count"); // -1: no list
        QTest::newRow("two rooms") << 200 << QByteArray(R"({"rooms":[{"id":"a"},{"class_id":"b"}]})") << 2;
        QTest::newRow("empty rooms") << 200 << QByteArray(R"({"rooms":[]})") << 0;
        QTest::newRow("missing rooms") << 200 << QByteArray(R"({"ok":true})") << 0;
        QTest::newRow("null rooms") << 200 << QByteArray(R"({"rooms":null})") << 0;
        QTest::newRow("rooms an object") << 200 << QByteArray(R"({"rooms":{}})") << -1;
        QTest::newRow("an item not an object") << 200 << QByteArray(R"({"rooms":[{"id":"a"},3]})") << -1;
        QTest::newRow("an unreadable item")
            << 200 << QByteArray(R"({"rooms":[{"id":"a"},{"is_host":"yes"}]})") << -1;
        QTest::newRow("an array body") << 200 << QByteArray(R"([{"id":"a"}])") << -1;
        QTest::newRow("not json") << 200 << QByteArray("<html>") << -1;
        // The body would parse, but a 500 status alone makes the fetch fail.
        QTest::newRow("500") << 500 << QByteArray(R"({"rooms":[]})") << -1;
    }
    void fetch() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        TestPlatform p;
        p.startService();
        const auto list = fetchWith(p, FakeReply::json(status, body));
        QCOMPARE(list.has_value(), count >= 0);
        if (list)
            QCOMPARE(list->size(), count);
    }

    // A closed connection fails at once, and a stalled reply fails once the test clock passes
    // kLimit.
    void fetchFailures() {
        TestPlatform p;
        p.startService();
        QVERIFY(!fetchWith(p, FakeReply::close()));
        p.service().on("GET", kRooms, FakeReply::stall());
        auto task = LiveClassService::getLiveClasses();
        // Waits until the request is actually held, so the clock moves only while it is
        // outstanding.
        QVERIFY(TestPlatform::spinUntil([&] { return p.service().stalledCount() == 1; }));
        p.clock.advance(LiveClassService::kLimit.count());
        QVERIFY(!runTask(std::move(task)));
    }

    // No Authorization header goes out before login; after logIn it is "Bearer " followed by the
    // returned token.
    void sendsTheTokenWhenThereIsOne() {
        TestPlatform p;
        p.startService();
        QVERIFY(fetchWith(p, FakeReply::json(200, "{}")));
        QVERIFY(!p.service().requestsTo(kRooms).last().hasHeader("Authorization"));
        const QString token = logIn(p, QStringLiteral("device-1"));
        QVERIFY(fetchWith(p, FakeReply::json(200, "{}")));
        QCOMPARE(p.service().requestsTo(kRooms).last().header("Authorization"), "Bearer " + token.toUtf8());
    }

    void noOriginAsksNothing() {
        TestPlatform p;
        // With no started service, the fetch gives an empty list marked as not from the service,
        // rather than a failure.
        const auto fetch = runTask(LiveClassService::fetchLiveClasses());
        QVERIFY(fetch.classes);
        QVERIFY(fetch.classes->isEmpty());
        QVERIFY(!fetch.fromService);
    }

    // Only http or https URLs, with the scheme in any case, a host and a well-formed form, are
    // passed to the URL opener.
    void openRecording_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://video.example/r/1.mp4" << true;
        QTest::newRow("http") << "http://video.example/r" << true;
        QTest::newRow("upper-case scheme") << "HTTPS://video.example/r" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no host") << "https:///r" << false;
        QTest::newRow("relative") << "/r/1.mp4" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("malformed") << "https://exa mple.com/%zz" << false;
    }
    void openRecording() {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        TestPlatform p;
        QCOMPARE(LiveClassService::openRecording(url), opened);
        // Rejected URLs never reach the opener, since nothing is recorded for them.
        QCOMPARE(p.urlOpener.opened.size(), opened ? 1 : 0);
        if (opened) {
            // When the opener reports failure, openRecording returns false too.
            p.urlOpener.result = false;
            QVERIFY(!LiveClassService::openRecording(url));
        }
    }
};

QTEST_GUILESS_MAIN(TestLiveClassService)
#include "tst_live_class_service.moc"
