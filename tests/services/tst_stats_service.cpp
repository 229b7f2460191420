/*
 * Drives StatsService through a fake HTTP server and an in-memory preferences store supplied by
 * TestPlatform. The tests check thousands-separated number formatting, how a peers/li reply is
 * parsed, which counts are cached, and how the cache and the fixed fallback counts (218 peers,
 * 2148 li) fill in when no valid reply arrives. Each test builds a fresh TestPlatform and
 * registers a canned reply for kPath with startService().on. Where a cache is seeded,
 * StatsService::init runs before summary so the stored values are loaded first. runTask waits for
 * a task's result, and requestsTo and count report what reached the fake server.
 */
#include "platform/preferences_store.h"
#include "services/stats_service.h"
#include "support/test_platform.h"

#include <QTest>
#include <limits>
#include <qcoro/qcorotask.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

const QString kPath = QStringLiteral("/api/v1/stats/peers");
using Counts = StatsService::Counts;

// Maps a row's mode column to a canned reply: "text" gives a non-JSON body, "close" drops the
// connection with no response and ignores status and body, and any other mode, including "json",
// gives a JSON reply.
FakeReply replyOf(const QString& mode, int status, const QByteArray& body) {
    if (mode == "text")
        return FakeReply::text(status, body);
    if (mode == "close")
        return FakeReply::close();
    return FakeReply::json(status, body);
}

// Seeds the three preference keys the service caches under, using the types init accepts: integer
// counts and a day string.
void storeCache(TestPlatform& p, qint64 peers, const QString& day, qint64 li) {
    p.prefs().setInt("peers_count", peers);
    p.prefs().setString("peers_count_day", day);
    p.prefs().setInt("li_count", li);
}

} // namespace

class TestStatsService : public QObject {
    Q_OBJECT
private slots:
    // The rows cover the grouping boundaries: 999 stays bare, 1000 gains its first comma, and
    // commas then repeat every three digits. The qint64 extremes check that the sign and all 19
    // digits are kept; min has no positive qint64 counterpart.
    void fmt_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0";
        QTest::newRow("218") << qint64(218) << "218";
        QTest::newRow("999") << qint64(999) << "999";
        QTest::newRow("1000") << qint64(1000) << "1,000";
        QTest::newRow("2148") << qint64(2148) << "2,148";
        QTest::newRow("12345") << qint64(12345) << "12,345";
        QTest::newRow("123456") << qint64(123456) << "123,456";
        QTest::newRow("1234567") << qint64(1234567) << "1,234,567";
        QTest::newRow("-123") << qint64(-123) << "-123";
        QTest::newRow("-1234") << qint64(-1234) << "-1,234";
        QTest::newRow("max") << std::numeric_limits<qint64>::max() << "9,223,372,036,854,775,807";
        QTest::newRow("min") << std::numeric_limits<qint64>::min() << "-9,223,372,036,854,775,808";
    }
    void fmt() {
        QFETCH(qint64, n);
        QFETCH(QString, text);
        QCOMPARE(StatsService::_fmt(n), text);
    }

    // Each row gives a reply, the counts summary must return, and whether each count was written
    // to preferences. Members are judged one by one, so a refused peers falls back to 218 while a
    // valid li is still used and stored, as in "zero peers" and "full-width digits".
    void fetchedCounts_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<bool>("peersStored");
        QTest::addColumn<bool>("liStored");
        QTest::newRow("numbers") << "json" << 200 << QByteArray(R"({"peers":356,"li":4021})")
                                 << Counts{356, 4021} << true << true;
        QTest::newRow("peers as text") << "json" << 200 << QByteArray(R"({"peers":"356","li":4021})")
                                       << Counts{356, 4021} << true << true;
        // Zero is refused for peers but accepted for li, as the next row shows with the string
        // "0".
        QTest::newRow("zero peers") << "json" << 200 << QByteArray(R"({"peers":0,"li":10})")
                                    << Counts{218, 10} << false << true;
        QTest::newRow("zero sections")
            << "json" << 200 << QByteArray(R"({"peers":5,"li":"0"})") << Counts{5, 0} << true << true;
        QTest::newRow("null and words") << "json" << 200 << QByteArray(R"({"peers":null,"li":"many"})")
                                        << Counts{218, 2148} << false << false;
        // 12.0 is refused even though its value is whole, and a negative value is refused too.
        QTest::newRow("reals and negatives") << "json" << 200 << QByteArray(R"({"peers":12.0,"li":-3})")
                                             << Counts{218, 2148} << false << false;
        // Both values exceed qint64, one as a string and one as a JSON number, and both fall back
        // rather than being wrapped or clamped.
        QTest::newRow("too long for a number")
            << "json" << 200 << QByteArray(R"({"peers":"99999999999999999999","li":18446744073709551615})")
            << Counts{218, 2148} << false << false;
        QTest::newRow("full-width digits") << "json" << 200 << QByteArray(R"({"peers":"３５６","li":"7"})")
                                           << Counts{218, 7} << false << true;
        QTest::newRow("members missing")
            << "json" << 200 << QByteArray("{}") << Counts{218, 2148} << false << false;
        QTest::newRow("array") << "json" << 200 << QByteArray("[356,4021]") << Counts{218, 2148} << false
                               << false;
        QTest::newRow("not JSON") << "text" << 200 << QByteArray("356") << Counts{218, 2148} << false
                                  << false;
        // Only status 200 is taken: 201 and 500 carry a valid body, yet both counts fall back.
        QTest::newRow("201") << "json" << 201 << QByteArray(R"({"peers":356,"li":4021})") << Counts{218, 2148}
                             << false << false;
        QTest::newRow("500") << "json" << 500 << QByteArray(R"({"peers":356,"li":4021})") << Counts{218, 2148}
                             << false << false;
        // Status and body are unused here because replyOf ignores them for "close".
        QTest::newRow("closed") << "close" << 0 << QByteArray() << Counts{218, 2148} << false << false;
    }
    // After summary, checks that the request carried no Authorization header and that the stored
    // preferences match the row. A stored peers count must carry the test day, and
    // cachedOrFallback afterwards must return the same counts that summary did.
    void fetchedCounts() {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(Counts, counts);
        QFETCH(bool, peersStored);
        QFETCH(bool, liStored);
        TestPlatform p;
        auto& svc = p.startService();
        // The counts are anonymous: a stored login is not sent.
        p.secure.values.insert("auth_token", "a.b.c");
        svc.on("GET", kPath, replyOf(mode, status, body));
        // init runs with nothing cached, so summary has to fetch.
        runTask(StatsService::init());

        QCOMPARE(runTask(StatsService::summary()), counts);

        const auto requests = svc.requestsTo(kPath);
        // The network stack itself sends a request again once when the connection drops unanswered.
        QVERIFY(!requests.isEmpty());
        if (mode != "close")
            QCOMPARE(requests.size(), 1);
        QVERIFY(!requests[0].hasHeader("Authorization"));
        // A refused count leaves its key absent rather than writing the fallback into it.
        QCOMPARE(p.prefs().getInt("peers_count"), peersStored ? std::optional(counts.first) : std::nullopt);
        QCOMPARE(p.prefs().getString("peers_count_day"),
                 peersStored ? std::optional(QString("2026-03-01")) : std::nullopt);
        QCOMPARE(p.prefs().getInt("li_count"), liStored ? std::optional(counts.second) : std::nullopt);
        QCOMPARE(StatsService::cachedOrFallback(), counts);
    }

    // Each row seeds a cache of 300 peers and 2000 li, dated either today or the day before, with
    // the server either answering or returning 503.
    void cachedCounts_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("serviceUp");
        QTest::addColumn<Counts>("counts");
        QTest::addColumn<int>("requests");
        QTest::newRow("today's cache, no request") << "2026-03-01" << true << Counts{300, 2000} << 0;
        QTest::newRow("yesterday's cache is renewed") << "2026-02-28" << true << Counts{356, 4021} << 1;
        // A failed renewal returns the stale cache rather than the fallbacks, and it still counts
        // as one request.
        QTest::newRow("yesterday's cache stands in") << "2026-02-28" << false << Counts{300, 2000} << 1;
    }
    void cachedCounts() {
        QFETCH(QString, day);
        QFETCH(bool, serviceUp);
        QFETCH(Counts, counts);
        QFETCH(int, requests);
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", kPath,
               serviceUp ? FakeReply::json(200, R"({"peers":356,"li":4021})") : FakeReply::json(503, "{}"));
        // Stored before init, which loads the cache; the two asserts below check that init read it
        // back.
        storeCache(p, 300, day, 2000);
        runTask(StatsService::init());
        QCOMPARE(StatsService::cachedPeers(), std::optional<qint64>(300));
        QCOMPARE(StatsService::cachedPeersDay(), std::optional(day));

        QCOMPARE(runTask(StatsService::summary()), counts);
        // A cache dated today is served without any request.
        QCOMPARE(svc.count(kPath), requests);
        // Once today's counts are in, the service is not asked again today.
        if (serviceUp) {
            QCOMPARE(runTask(StatsService::summary()), counts);
            QCOMPARE(svc.count(kPath), requests);
        }
    }

    // A zero peers count is never cached, so every summary fetches again instead of reusing it.
    void aZeroPeerCountAsksAgainEveryCall() {
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", kPath, FakeReply::json(200, R"({"peers":0,"li":10})"));
        QCOMPARE(runTask(StatsService::summary()), (Counts{218, 10}));
        QCOMPARE(runTask(StatsService::summary()), (Counts{218, 10}));
        QCOMPARE(svc.count(kPath), 2);
    }

    // A cache holding peers and today's day but no li_count is incomplete, so summary still
    // fetches. The reply's 400 replaces the cached 300, and the missing li falls back to 2148.
    void aMissingSectionCountAsksAgain() {
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", kPath, FakeReply::json(200, R"({"peers":400})"));
        p.prefs().setInt("peers_count", 300);
        p.prefs().setString("peers_count_day", "2026-03-01");
        runTask(StatsService::init());
        QCOMPARE(runTask(StatsService::summary()), (Counts{400, 2148}));
        QCOMPARE(svc.count(kPath), 1);
    }

    // While one fetch is in flight, a second summary does not start another; it is ready at once
    // with the stale cache. The stalled fetch ends at the time-out and also yields the cache, and
    // after that a new call fetches again.
    void overlappingCallsFetchOnce() {
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", kPath, FakeReply::stall());
        storeCache(p, 300, "2026-02-28", 2000);
        runTask(StatsService::init());

        auto first = StatsService::summary();
        // Waits until the fake server holds the first request, so the fetch is known to be in
        // flight.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        auto second = StatsService::summary();
        // The second call completes without waiting on the stalled request.
        QVERIFY(second.isReady());
        QCOMPARE(runTask(std::move(second)), (Counts{300, 2000}));
        QVERIFY(!first.isReady());

        // The fetch is still pending one step before 6000 on the test clock and finishes on the
        // next step, so the time-out boundary is exact.
        p.clock.advance(5999);
        QCoreApplication::processEvents();
        QVERIFY(!first.isReady());
        p.clock.advance(1);
        QCOMPARE(runTask(std::move(first)), (Counts{300, 2000}));
        QCOMPARE(svc.count(kPath), 1);

        // The time-out ended the fetch: the next call asks again.
        svc.on("GET", kPath, FakeReply::json(200, R"({"peers":356,"li":4021})"));
        QCOMPARE(runTask(StatsService::summary()), (Counts{356, 4021}));
        QCOMPARE(svc.count(kPath), 2);
    }

    // With no service started, no request can be answered and both fallbacks show.
    void withoutServerTheFallbacksShow() {
        TestPlatform p;
        runTask(StatsService::init());
        QCOMPARE(runTask(StatsService::summary()), (Counts{218, 2148}));
    }

    // In both rows the stored values must not be used: one writes peers as a string and li as a
    // negative number, the other makes every read fail.
    void unusableCacheIsIgnored_data() {
        QTest::addColumn<bool>("failReads");
        QTest::newRow("wrong types and impossible counts") << false;
        QTest::newRow("store cannot be read") << true;
    }
    void unusableCacheIsIgnored() {
        QFETCH(bool, failReads);
        TestPlatform p;
        if (failReads) {
            storeCache(p, 300, "2026-03-01", 2000);
            p.memoryPrefs()->failReads = true;
        } else {
            p.prefs().setString("peers_count", "300");
            p.prefs().setString("peers_count_day", "2026-03-01");
            p.prefs().setInt("li_count", -5);
        }
        runTask(StatsService::init());
        QCOMPARE(StatsService::cachedPeers(), std::nullopt);
        QCOMPARE(StatsService::cachedLi(), std::nullopt);
        QCOMPARE(runTask(StatsService::summary()), (Counts{218, 2148}));
    }

    // A store that refuses writes does not stop summary from returning the fetched counts.
    void failedCacheWriteStillShowsTheFetchedCounts() {
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", kPath, FakeReply::json(200, R"({"peers":356,"li":4021})"));
        p.memoryPrefs()->failWrites = true;
        QCOMPARE(runTask(StatsService::summary()), (Counts{356, 4021}));
        // cachedPeers still returns 356 even though nothing could be written to the store.
        QCOMPARE(StatsService::cachedPeers(), std::optional<qint64>(356));
    }
};

// Runs the slots without a GUI application object; the moc include below supplies the Q_OBJECT
// code for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStatsService)
#include "tst_stats_service.moc"
