/*
 * Tests the read log: marking sections read, pulling the server's read history and merging it into
 * the map stored under "read_map", throttled snapshots, queries on that map, section counts from a
 * course index asset, and the forced-update gate. Each test builds its own TestPlatform, which
 * supplies a fake clock, in-memory preferences, a secure store and, when started, a FakeService.
 * The coroutine tasks from AccessService are either run with runTask or driven step by step with
 * spinUntil and processEvents. Stalled replies and a HeldPool pause a pull partway, so that marks,
 * wipes and store writes can be placed inside it. Stored text is compared verbatim, so key order,
 * key form and compact JSON all matter.
 */
#include "core/json.h"
#include "core/read_key.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/local_data_wipe.h"
#include "support/device_token.h"
#include "support/held_pool.h"
#include "support/read_map_of.h"
#include "support/store_preference.h"
#include "support/test_platform.h"

#include <QTest>
#include <QThreadPool>
#include <qcoro/qcorotask.h>

using namespace lumavo;
using namespace Qt::StringLiterals;
using namespace lumavo::test;

namespace {

// Paths the fake service is told to answer. The history is fetched with GET and a mark is sent
// with POST. requestsTo and count filter the recorded requests by these same paths.
const QString kHistory = QStringLiteral("/api/v1/content/read-history");
const QString kRead = QStringLiteral("/api/v1/content/read");
// Device id handed to the shared login helper. Every login in this file goes through logIn below.
const QString kDevice = QStringLiteral("dev-1");
// 2026-03-01T09:00:00Z, the fake clock's start (09:00 in Asia/Shanghai) is eight hours later.
constexpr qint64 k0900Utc = 1772355600000;

// This device's id and a token the login code accepts, an hour ahead of the clock.
QString logIn(TestPlatform& p) {
    // Returns the token so that tests can check the Authorization header against it.
    return test::logIn(p, kDevice);
}

// The fake service started and this device logged in, as most calls here need.
FakeService& startLoggedIn(TestPlatform& p) {
    auto& svc = p.startService();
    logIn(p);
    return svc;
}

QString storedMap(TestPlatform& p) {
    return p.prefs().getString(QStringLiteral("read_map")).value_or(QStringLiteral("<none>"));
}

// For a call that the service never answers: true when the task is still pending one millisecond short
// of `limitMs` on the fake clock and ends once the limit is reached.
template <typename T> bool endsAtLimit(TestPlatform& p, const QCoro::Task<T>& task, qint64 limitMs) {
    // Waits until the request is actually held by the service before moving the clock. Otherwise
    // the clock could move before the call has started.
    if (!TestPlatform::spinUntil([&] { return p.service().stalledCount() == 1; }))
        return false;
    // Worked example: with a limit of 30000 the clock first moves 29999 ms and the task must still
    // be pending. One more millisecond must then end it, which pins the limit to the exact
    // millisecond.
    p.clock.advance(limitMs - 1);
    // Lets anything due at the shorter time run before readiness is checked, so an early end is
    // not missed.
    QCoreApplication::processEvents();
    if (task.isReady())
        return false;
    p.clock.advance(1);
    return TestPlatform::spinUntil([&] { return task.isReady(); });
}

// Serves files from an in-memory hash by path. A path not in the hash yields nullopt, the same as
// a missing file. It is used to feed or withhold the course index.
class FixtureAssets : public Assets {
public:
    QHash<QString, QByteArray> files;
    std::optional<QByteArray> read(const QString& path) const override {
        auto it = files.constFind(path);
        if (it == files.constEnd())
            return std::nullopt;
        return *it;
    }
};

// Builds read keys of the form stage.N.j for j from `from` to `to` inclusive, with N from
// ReadKey::stageNum. If stageNum gives 1 for "stage_01", then ("stage_01", 2, 4) gives
// stage_01.1.2, stage_01.1.3 and stage_01.1.4.
QStringList sections(const QString& stage, int from, int to) {
    QStringList out;
    const qint64 n = ReadKey::stageNum(stage);
    for (int j = from; j <= to; ++j)
        out << stage + u'.' + QString::number(n) + u'.' + QString::number(j);
    return out;
}

// Every candidate section of the built-in table except those listed.
QStringList allSectionsExcept(const QStringList& unread) {
    QStringList out;
    // Covers stages 1 to 24, the same count packagedIndexCoversEveryStage expects. Sections start
    // at 2 because the first section of a stage is never offered. The upper bound comes from
    // _sectionCount, so it follows whatever counts are loaded.
    for (int n = 1; n <= 24; ++n) {
        const QString stage = ReadKey::normStage(QString::number(n));
        for (const auto& k : sections(stage, 2, int(AccessService::_sectionCount(stage))))
            if (!unread.contains(k))
                out << k;
    }
    return out;
}

// A pull whose reply has arrived and whose merge waits on the held pool.
template <typename T> bool waitsOffTheUiThread(TestPlatform& p, const QCoro::Task<T>& pull) {
    // Zero calls in flight means the reply has arrived. The ten event-loop passes give the
    // continuation a chance to finish; if the pull is still not ready, it is parked on work that
    // the held pool has not run.
    if (!TestPlatform::spinUntil([&] { return p.callsInFlight() == 0; }))
        return false;
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    return !pull.isReady();
}

} // namespace

// Each private slot is a Qt Test case, and each _data slot supplies the rows for the slot of the
// same name without the suffix.
class TestReadLog : public QObject {
    Q_OBJECT
private slots:
    // --- markRead

    void markReadPostsTheTextsAsGiven_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("key");
        // The stage is given as a bare number, as a stage id and in short form, and all three map
        // to the key "stage_03". The section is a numbered one or the stopover "zhu".
        QTest::newRow("bare stage, token") << "3"
                                           << "3.2" << true << "stage_03.3.2";
        QTest::newRow("stage id, stopover, no token") << "stage_03"
                                                      << "zhu" << false << "stage_03.zhu";
        QTest::newRow("short stage, no token") << "stage_3"
                                               << "3.4" << false << "stage_03.3.4";
    }
    void markReadPostsTheTextsAsGiven() {
        QFETCH(QString, stage);
        QFETCH(QString, section);
        QFETCH(bool, withToken);
        QFETCH(QString, key);
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("POST", kRead, FakeReply::json(200, "{}"));
        const QString token = withToken ? logIn(p) : QString(); // without one both logins get 404

        // The mark is stored locally and posted to the service; both effects are checked below.
        runTask(AccessService::markRead(stage, section));

        // The stored text must be exactly one key whose value is the fake clock's epoch time in
        // ms, written as compact JSON.
        QCOMPARE(storedMap(p), QString(R"({")" + key + R"(":)" + QString::number(p.clock.epochMs()) + "}"));
        const auto sent = svc.requestsTo(kRead);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("POST"));
        // The body carries stage and section exactly as given, not normalised. For example, "3" is
        // sent, not "stage_03".
        QCOMPARE(sent[0].body, dumpCompact(Json{{"stage", toStd(stage)}, {"section", toStd(section)}}));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        // Authorization is sent only when a token exists; without one the mark still goes out,
        // just unauthenticated.
        QCOMPARE(sent[0].hasHeader("Authorization"), withToken);
        if (withToken)
            QCOMPARE(sent[0].header("Authorization"), "Bearer " + token.toUtf8());
    }

    void markReadKeepsTheFirstTime() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        // Two existing keys with small times, so any overwrite with the clock's time would show.
        p.prefs().setString("read_map", R"({"stage_02.2.2":7,"stage_03.3.2":1000})");
        // "3" with "3.2" normalises to the existing key stage_03.3.2, so its time of 1000 stays.
        // The next mark adds stage_02.2.3 at the end of the text with the current time.
        runTask(AccessService::markRead("3", "3.2"));
        runTask(AccessService::markRead("stage_02", "2.3"));
        QCOMPARE(
            storedMap(p),
            QString(R"({"stage_02.2.2":7,"stage_03.3.2":1000,"stage_02.2.3":%1})").arg(p.clock.epochMs()));
        // The service is told again all the same (and answers 404 here: ignored).
        QCOMPARE(svc.count(kRead), 2);
    }

    void markReadOfflineStaysLocal() {
        TestPlatform p; // no origin
        // With no origin set, the mark is still kept locally and no exception escapes.
        runTask(AccessService::markRead("1", "1.2"));
        QVERIFY(storedMap(p).contains("stage_01.1.2"));

        TestPlatform q;
        auto& svc = q.startService();
        q.prefs().setString("api_base_url", ""); // stored empty: no server, even with a default
        runTask(AccessService::markRead("1", "1.2"));
        QVERIFY(storedMap(q).contains("stage_01.1.2"));
        // An empty stored base URL means no request at all, not even a login.
        QCOMPARE(svc.requests().size(), 0);
    }

    void markReadEndsAtThirtySeconds() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        // The service holds the request and never answers.
        svc.on("POST", kRead, FakeReply::stall());
        auto task = AccessService::markRead("3", "3.2");
        // markRead ends after 30000 ms without throwing, and the local mark made before the post
        // stays.
        QVERIFY(endsAtLimit(p, task, 30000));
        runTask(std::move(task));
        QVERIFY(storedMap(p).contains("stage_03.3.2"));
    }

    void markReadFailsWithTheStore() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        p.prefs().setString("read_map", R"({"stage_01.1.2":5})");
        // Store writes now fail. markRead then throws StoreError rather than returning quietly.
        p.memoryPrefs()->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, runTask(AccessService::markRead("1", "1.3")));
        // Turned off again so later writes work; the earlier failed write left the text as it was.
        p.memoryPrefs()->failWrites = false;
        QCOMPARE(storedMap(p), QString(R"({"stage_01.1.2":5})"));
        // Nothing was posted for a mark that was not kept.
        QCOMPARE(svc.count(kRead), 0);
    }

    // A stored map with one member that is not a number keeps the others on the next write.
    void markReadKeepsGoodMembersOfABadMap() {
        TestPlatform p;
        // One member holds a string and one bare key holds a fraction. The expected text below
        // drops the string member, stores "1.4" as "stage_01.4" and cuts 6.7 down to 6.
        p.prefs().setString("read_map", R"({"stage_01.1.2":5,"stage_01.1.3":"x","1.4":6.7})");
        runTask(AccessService::markRead("1", "1.5"));
        QCOMPARE(storedMap(p),
                 QString(R"({"stage_01.1.2":5,"stage_01.4":6,"stage_01.1.5":%1})").arg(p.clock.epochMs()));
    }

    // --- pullReadHistory

    void pullMerges_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QString>("expected");
        // Times one millisecond either side of k0900Utc. For each key the merge keeps the earlier
        // of the local and server times.
        const QString later = QString::number(k0900Utc + 1);
        const QString earlier = QString::number(k0900Utc - 1);
        // Local time k0900Utc+1 is later than the server's, so the server's k0900Utc replaces it.
        QTest::newRow("server time earlier than local")
            << R"({"stage_03.3.2":)" + later + "}"
            << QByteArray(R"([{"stage":"stage_03","section":"3.2","read_at":"2026-03-01T09:00:00Z"}])")
            << R"({"stage_03.3.2":)" + QString::number(k0900Utc) + "}";
        // Local time k0900Utc-1 is earlier than the server's, so it stays even though the server
        // names stage "3".
        QTest::newRow("local time earlier than server")
            << R"({"stage_03.3.2":)" + earlier + "}"
            << QByteArray(R"([{"stage":"3","section":"3.2","read_at":"2026-03-01T09:00:00Z"}])")
            << R"({"stage_03.3.2":)" + earlier + "}";
        // A numeric stage and section are taken as their text. A read_at with no offset is read as
        // local time, eight hours ahead of UTC, so 17:00 gives k0900Utc. A fraction of .9996 s
        // gives +999 ms, so it is truncated, not rounded.
        QTest::newRow("new keys appended, stage normalised, numbers as text")
            << R"({"stage_05.5.2":1})"
            << QByteArray(
                   R"([{"stage":3,"section":3.2,"read_at":"2026-03-01T17:00:00"},{"stage":"stage_3","section":"zhu","read_at":"2026-03-01T09:00:00.9996Z"}])")
            << R"({"stage_05.5.2":1,"stage_03.3.2":)" + QString::number(k0900Utc) + R"(,"stage_03.zhu":)" +
                   QString::number(k0900Utc + 999) + "}";
        // Rejected items: a missing stage, an empty or null section, a missing or numeric read_at,
        // a space or lowercase t for the T, a date alone, and a bare string or null item. Only the
        // +08:00 item is kept, at k0900Utc minus eight hours.
        QTest::newRow("unusable items skipped")
            << R"({"stage_05.5.2":1})"
            << QByteArray(R"([{"section":"1.2","read_at":"2026-03-01T09:00:00Z"},)"
                          R"({"stage":"1","section":"","read_at":"2026-03-01T09:00:00Z"},)"
                          R"({"stage":"1","section":null,"read_at":"2026-03-01T09:00:00Z"},)"
                          R"({"stage":"1","section":"1.3"},)"
                          R"({"stage":"1","section":"1.4","read_at":1772355600000},)"
                          R"({"stage":"1","section":"1.5","read_at":"2026-03-01 09:00:00"},)"
                          R"({"stage":"1","section":"1.8","read_at":"2026-03-01"},)"
                          R"({"stage":"1","section":"1.9","read_at":"2026-03-01t09:00:00Z"},)"
                          R"("stage_01.1.6",null,)"
                          R"({"stage":"1","section":"1.7","read_at":"2026-03-01T09:00:00+08:00"}])")
            << R"({"stage_05.5.2":1,"stage_01.1.7":)" + QString::number(k0900Utc - 8 * 3600 * 1000) + "}";
        // Stored text that is not JSON is treated as an empty map and replaced by the pulled item.
        QTest::newRow("nothing stored yet, bad stored text")
            << "not json" << QByteArray(R"([{"stage":"1","section":"1.2","read_at":"2026-03-01T09:00:00Z"}])")
            << R"({"stage_01.1.2":)" + QString::number(k0900Utc) + "}";
    }
    void pullMerges() {
        QFETCH(QString, stored);
        QFETCH(QByteArray, items);
        QFETCH(QString, expected);
        TestPlatform p;
        auto& svc = p.startService();
        const QString token = logIn(p);
        // The reply object also has "total"; the expected maps depend only on "items".
        svc.on("GET", kHistory, FakeReply::json(200, R"({"items":)" + items + R"(,"total":3})"));
        p.prefs().setString("read_map", stored);

        // A true result means the pull was received and merged.
        QVERIFY(runTask(AccessService::pullReadHistory()));
        QCOMPARE(storedMap(p), expected);
        const auto sent = svc.requestsTo(kHistory);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].method, QByteArray("GET"));
        QCOMPARE(sent[0].header("Authorization"), "Bearer " + token.toUtf8());
    }

    // Replies that change nothing leave the stored text exactly as it was, not normalised.
    void pullReplies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("mode"); // FakeReply::Mode
        QTest::addColumn<bool>("result");
        // A plain answer, as opposed to a reply that is cut off or a closed connection.
        const int answer = int(FakeReply::Mode::Answer);
        const QByteArray good =
            R"({"items":[{"stage":"1","section":"1.2","read_at":"2026-03-01T09:00:00Z"}]})";
        // An empty, missing or null item list counts as success with nothing to merge. Any status
        // other than 200 fails, and so does a body that is not an object with a list of items.
        QTest::newRow("empty list") << 200 << QByteArray(R"({"items":[]})") << answer << true;
        QTest::newRow("no items") << 200 << QByteArray("{}") << answer << true;
        QTest::newRow("null items") << 200 << QByteArray(R"({"items":null})") << answer << true;
        QTest::newRow("server error") << 500 << good << answer << false;
        QTest::newRow("unauthorised") << 401 << good << answer << false;
        QTest::newRow("created is not ok") << 201 << good << answer << false;
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << answer << false;
        QTest::newRow("a list, not an object") << 200 << QByteArray("[]") << answer << false;
        QTest::newRow("items not a list") << 200 << QByteArray(R"({"items":"1.2"})") << answer << false;
        QTest::newRow("cut off") << 200 << QByteArray("{\"items\":[{\"st") << int(FakeReply::Mode::CutOff)
                                 << false;
        QTest::newRow("connection closed") << 0 << QByteArray() << int(FakeReply::Mode::Close) << false;
    }
    void pullReplies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, mode);
        QFETCH(bool, result);
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory, FakeReply::make(FakeReply::Mode(mode), status, body));
        // The key is in short, non-normalised form, so any rewrite of the text would change it and
        // fail the comparison.
        const QString stored = R"({"stage_3.1.2":5})";
        p.prefs().setString("read_map", stored);
        // The write count is compared afterwards to prove that no write happened at all, not
        // merely that the same text was written back.
        const int writes = p.memoryPrefs()->writes;

        QCOMPARE(runTask(AccessService::pullReadHistory()), result);
        QCOMPARE(storedMap(p), stored);
        QCOMPARE(p.memoryPrefs()->writes, writes);
    }

    void pullNeedsOriginAndToken() {
        {
            // With no origin the pull fails, even after a login.
            TestPlatform p; // no origin
            logIn(p);
            QVERIFY(!runTask(AccessService::pullReadHistory()));
        }
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", kHistory, FakeReply::json(200, R"({"items":[]})"));
        // No token and both logins answer 404: no request for the history.
        QVERIFY(!runTask(AccessService::pullReadHistory()));
        // The history is never requested without a token; one device-login attempt is made first.
        QCOMPARE(svc.count(kHistory), 0);
        QCOMPARE(svc.count("/api/v1/auth/device-login"), 1);
        // A failing secure store is a failed pull, not an exception.
        p.secure.failReads = true;
        QVERIFY(!runTask(AccessService::pullReadHistory()));
    }

    // The history pull carries the token and the read mark the user's reads: neither follows the service
    // to another origin, both still follow it within its own.
    void exchangeStaysWithinTheOrigin() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        // A second fake service whose origin differs only by port.
        FakeService elsewhere; // 127.0.0.1 on another port: another origin
        // A 307 keeps the method and body, so following it would resend the token or the reads to
        // the other origin.
        svc.on("GET", kHistory, FakeReply::redirect(elsewhere.origin() + kHistory, 307));
        svc.on("POST", kRead, FakeReply::redirect(elsewhere.origin() + kRead, 307));
        elsewhere.on("GET", kHistory, FakeReply::json(200, R"({"items":[]})"));
        elsewhere.on("POST", kRead, FakeReply::json(200, "{}"));
        // The pull fails rather than follow the redirect.
        QVERIFY(!runTask(AccessService::pullReadHistory()));
        runTask(AccessService::markRead("1", "1.2"));
        // Dropping the stored token and failing the login makes the next mark go out without
        // Authorization.
        p.secure.values.remove("auth_token");
        svc.on("POST", "/api/v1/auth/device-login", FakeReply::json(500, "{}"));
        runTask(AccessService::markRead("1", "1.3")); // without a token
        // Neither redirected request reached the other origin, with or without a token.
        QCOMPARE(elsewhere.requests().size(), 0);
        // Both marks were still sent to the first service.
        QCOMPARE(svc.count(kRead), 2);

        logIn(p);
        // A redirect within the same origin is followed, and the token goes with it.
        svc.on("GET", kHistory, FakeReply::redirect(svc.origin() + "/v2/read-history", 307));
        svc.on("GET", "/v2/read-history", FakeReply::json(200, R"({"items":[]})"));
        QVERIFY(runTask(AccessService::pullReadHistory()));
        QVERIFY(svc.requestsTo("/v2/read-history").value(0).header("Authorization").startsWith("Bearer "));
    }

    void pullEndsAtSixSeconds() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory, FakeReply::stall());
        p.prefs().setString("read_map", R"({"stage_01.1.2":5})");
        auto task = AccessService::pullReadHistory();
        // The pull ends at 6000 ms, returns false and leaves the stored map untouched.
        QVERIFY(endsAtLimit(p, task, 6000));
        QVERIFY(!runTask(std::move(task)));
        QCOMPARE(storedMap(p), QString(R"({"stage_01.1.2":5})"));
    }

    void pullFailsWhenItCannotStore() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory,
               FakeReply::json(
                   200, R"({"items":[{"stage":"1","section":"1.2","read_at":"2026-03-01T09:00:00Z"}]})"));
        // The failed write shows up as a false result; unlike markRead, the pull does not throw
        // StoreError.
        p.memoryPrefs()->failWrites = true;
        QVERIFY(!runTask(AccessService::pullReadHistory()));
    }

    // A read mark made while the pull waits for the service is not overwritten by the pull's write.
    void markDuringPullIsKept() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory, FakeReply::stall());
        svc.on("POST", kRead, FakeReply::json(200, "{}"));
        auto pull = AccessService::pullReadHistory();
        // The mark must land after the history request is out but before its reply.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        runTask(AccessService::markRead("2", "2.2"));
        svc.releaseStalled(FakeReply::json(
            200, R"({"items":[{"stage":"1","section":"1.2","read_at":"2026-03-01T09:00:00Z"}]})"));
        QVERIFY(runTask(std::move(pull)));
        // The mark's key comes first and the pulled key is appended. The pull merged into the map
        // as it stood after the mark, not into a copy read when it started.
        QCOMPARE(storedMap(p),
                 QString(R"({"stage_02.2.2":%1,"stage_01.1.2":%2})").arg(p.clock.epochMs()).arg(k0900Utc));
    }

    // The reply is read and merged off the UI thread; a read mark made meanwhile is merged with it.
    void pullMergesOffTheUiThread() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("POST", kRead, FakeReply::json(200, "{}"));
        svc.on("GET", kHistory,
               FakeReply::json(
                   200, R"({"items":[{"stage":"1","section":"1.2","read_at":"2026-03-01T09:00:00Z"}]})"));
        p.prefs().setString("read_map", R"({"stage_01.1.3":5})");
        // Keeps work queued to the worker pool from running until release, so the merge can be
        // caught in the middle.
        HeldPool pool;
        auto pull = AccessService::pullReadHistory();
        QVERIFY(waitsOffTheUiThread(p, pull));
        // The mark runs on the UI thread while the merge is held.
        runTask(AccessService::markRead("2", "2.2"));
        pool.release();
        QVERIFY(runTask(std::move(pull)));
        // The order is the stored key, then the mark made meanwhile, then the pulled key.
        QCOMPARE(storedMap(p), QString(R"({"stage_01.1.3":5,"stage_02.2.2":%1,"stage_01.1.2":%2})")
                                   .arg(p.clock.epochMs())
                                   .arg(k0900Utc));
    }

    // A wipe while the reply is merged: nothing of it reaches the cleared store.
    void wipeWhileMergingStoresNothing() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory,
               FakeReply::json(
                   200, R"({"items":[{"stage":"1","section":"1.2","read_at":"2026-03-01T09:00:00Z"}]})"));
        HeldPool pool;
        auto pull = AccessService::pullReadHistory();
        QVERIFY(waitsOffTheUiThread(p, pull));
        // The wipe clears the store while the merge is held.
        runTask(LocalDataWipe::wipeAll(false));
        pool.release();
        QVERIFY(!runTask(std::move(pull)));
        QVERIFY(!p.prefs().contains("read_map"));
    }

    // --- localSnapshot

    // After the first snapshot's pull: move the wall clock and the monotonic clock, snapshot again.
    void snapshotThrottle_data() {
        // Rows separate the wall clock from elapsed time. Exactly 60000 ms elapsed still counts as
        // within the minute and 60001 pulls again, whichever way the wall clock was moved.
        QTest::addColumn<qint64>("wallShiftMs");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("pulls");
        QTest::newRow("at once") << qint64(0) << qint64(0) << 1;
        QTest::newRow("one minute exactly") << qint64(0) << qint64(60000) << 1;
        QTest::newRow("just over a minute") << qint64(0) << qint64(60001) << 2;
        QTest::newRow("wall clock set a day ahead") << qint64(86400000) << qint64(1000) << 1;
        QTest::newRow("wall clock set back") << qint64(-86400000) << qint64(1000) << 1;
        QTest::newRow("wall clock set back, over a minute") << qint64(-86400000) << qint64(60001) << 2;
    }
    void snapshotThrottle() {
        QFETCH(qint64, wallShiftMs);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, pulls);
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory,
               FakeReply::json(
                   200, R"({"items":[{"stage":"1","section":"1.2","read_at":"2026-03-01T09:00:00Z"}]})"));

        // No pull has happened yet, so the first snapshot must pull.
        QVERIFY(!AccessService::lastHistoryPull());
        // The snapshot waits for its pull and returns the merged map.
        const auto first = runTask(AccessService::localSnapshot());
        QCOMPARE(first.readMap.value("stage_01.1.2"),
                 std::optional<qint64>(k0900Utc)); // merged before return
        QCOMPARE(svc.count(kHistory), 1);

        // A token an hour ahead of a day-shifted clock may be stale: keep the login out of the count.
        p.clock.setNow(p.clock.now().addMSecs(wallShiftMs));
        // The elapsed time from the row; whether a second pull follows depends on this, not on the
        // wall-clock shift.
        p.clock.advance(elapsedMs);
        logIn(p);
        runTask(AccessService::localSnapshot());
        QCOMPARE(svc.count(kHistory), pulls);
    }

    void snapshotAfterFailedPull() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory, FakeReply::json(503, "{}"));
        // The stored key is in short form.
        p.prefs().setString("read_map", R"({"stage_3.3.2":5})");
        const auto snap = runTask(AccessService::localSnapshot());
        // The snapshot gives the key in normalised form.
        QCOMPARE(snap.readMap.encode(), QString(R"({"stage_03.3.2":5})"));
        // The failed pull still counts as the minute's pull.
        runTask(AccessService::localSnapshot());
        QCOMPARE(svc.count(kHistory), 1);
        // The failed pull wrote nothing, so the stored text keeps its short-form key.
        QCOMPARE(storedMap(p), QString(R"({"stage_3.3.2":5})"));
    }

    void overlappingSnapshotsPullOnce() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("GET", kHistory, FakeReply::stall());
        p.prefs().setString("read_map", R"({"stage_01.1.2":5})");
        // The first snapshot's pull is held by the service.
        auto first = AccessService::localSnapshot();
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        // A second snapshot meanwhile starts no pull of its own and returns the stored map at
        // once.
        const auto second = runTask(AccessService::localSnapshot());
        QCOMPARE(second.readMap.encode(), QString(R"({"stage_01.1.2":5})"));
        svc.releaseStalled(FakeReply::json(
            200, R"({"items":[{"stage":"1","section":"1.3","read_at":"2026-03-01T09:00:00Z"}]})"));
        // The first snapshot returns once released, with the pulled key merged in. Only one
        // history request was made in all.
        const auto snap = runTask(std::move(first));
        QCOMPARE(snap.readMap.keys(), QStringList({"stage_01.1.2", "stage_01.1.3"}));
        QCOMPARE(svc.count(kHistory), 1);
    }

    void snapshotFailsWithTheStore() {
        TestPlatform p;
        // Failing store reads throw StoreError from both the snapshot and the section query.
        p.memoryPrefs()->failReads = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, runTask(AccessService::localSnapshot()));
        QVERIFY_THROWS_EXCEPTION(StoreError, runTask(AccessService::readEverSections("1")));
    }

    // --- the map kept decoded

    // A long stored map is decoded on a worker; a write while it is decoded is what the read gives.
    void longMapReadSeesAWriteMadeMeanwhile() {
        TestPlatform p;
        // longMapText(4000) makes a 4000-key map, long enough that decoding is sent to the held
        // worker pool.
        p.prefs().setString("read_map", longMapText(4000));
        HeldPool pool;
        auto read = AccessService::readEverSections("stage_02");
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        // The read is parked on the held decode.
        QVERIFY(!read.isReady());
        // A write made while the decode is held.
        p.prefs().setString("read_map", R"({"stage_02.2.5":1})");
        pool.release();
        // The read returns the written map, not the text it began decoding.
        QCOMPARE(runTask(std::move(read)), QSet<QString>({"2.5"}));
    }

    // The kept map follows the store: what another writer stores is read back, and marks go on from it.
    void keptMapFollowsTheStore() {
        TestPlatform p;
        // The first mark fills the map kept in memory.
        runTask(AccessService::markRead("1", "1.2"));
        // Another writer replaces the stored text behind the kept map.
        p.prefs().setString("read_map", R"({"stage_05.5.2":1})");
        QCOMPARE(runTask(AccessService::readEverSections("5")), QSet<QString>({"5.2"}));
        runTask(AccessService::markRead("1", "1.3"));
        // The next mark builds on the stored text, so stage_01.1.2 from the first mark is gone.
        QCOMPARE(storedMap(p), QString(R"({"stage_05.5.2":1,"stage_01.1.3":%1})").arg(p.clock.epochMs()));
        // After the store is cleared, reads are empty and the next mark starts a fresh map.
        p.prefs().clear();
        QCOMPARE(runTask(AccessService::readEverSections("1")), QSet<QString>());
        runTask(AccessService::markRead("1", "1.4"));
        QCOMPARE(storedMap(p), QString(R"({"stage_01.1.4":%1})").arg(p.clock.epochMs()));
    }

    // A read mark on a long map: the new key goes at the end of the text as stored; a text in another
    // form is written back in the read log's form, as before; a key already there keeps its time.
    void markOnALongMap_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        const QString map = longMapText(4000);
        // NOW is replaced by the clock's time before comparing.
        const QString mark = QStringLiteral(R"("stage_02.2.2":NOW})");
        // The new key goes in just before the closing brace of the stored text.
        QTest::newRow("as the log writes it") << map << map.chopped(1) + u',' + mark;
        // Spaced text with a short-form key is written back compact, with the key normalised to
        // stage_03.3.2.
        QTest::newRow("another form")
            << QStringLiteral(R"({ "stage_3.3.2" : 5 ,)") + map.mid(1)
            << QStringLiteral(R"({"stage_03.3.2":5,)") + map.mid(1).chopped(1) + u',' + mark;
        // The key is already present with time 3, so the text stays byte for byte the same.
        const QString marked = map.chopped(1) + QStringLiteral(R"(,"stage_02.2.2":3})");
        QTest::newRow("read before") << marked << marked;
    }
    void markOnALongMap() {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        TestPlatform p;
        p.prefs().setString("read_map", stored);
        runTask(AccessService::markRead("2", "2.2"));
        QCOMPARE(storedMap(p), QString(expected).replace("NOW", QString::number(p.clock.epochMs())));
        // Key counts are 4000 plus the marked key, or one more when the stored text had the extra
        // stage_3 key, which gives 4002.
        QCOMPARE(runTask(AccessService::localSnapshot()).readMap.size(),
                 4001 + (stored.contains("stage_3") ? 1 : 0));
    }

    // --- queries on the stored map

    void readEverSections() {
        // Keys in several forms. For stage 3 the result is 3.2, zhu and 3.3, taken from the
        // stage_03, stage_3 and bare "3" keys. stage_30 does not match stage 3. The key ending in
        // a dot is left out.
        TestPlatform p;
        p.prefs().setString(
            "read_map",
            R"({"stage_03.3.2":1,"stage_3.zhu":2,"3.3.3":3,"stage_30.30.2":4,"stage_03.":5,"stage_01.1.2":6})");
        const auto got = runTask(AccessService::readEverSections("3"));
        QCOMPARE(got, QSet<QString>({"3.2", "zhu", "3.3"}));
        // Stage 24 has no key in the map, so the set is empty.
        QCOMPARE(runTask(AccessService::readEverSections("stage_24")), QSet<QString>());
        // The stage may be given as stage_3 or 03 and still names stage 3.
        QVERIFY(runTask(AccessService::_wasReadEver("stage_3", "zhu")));
        QVERIFY(runTask(AccessService::_wasReadEver("03", "3.3")));
        QVERIFY(!runTask(AccessService::_wasReadEver("stage_03", "3.4")));
    }

    void nextReadable_data() {
        TestPlatform p; // the counts come from the read log itself
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QString>("justRead"); // empty: none
        QTest::addColumn<QString>("section");  // empty: none left
        QTest::addColumn<QString>("stage");
        // The first section of a stage is never offered, so nothing read gives 1.2. A section just
        // read counts as read even though it is not in the map, and leading zeros in it are
        // ignored.
        QTest::newRow("nothing read") << QStringList() << ""
                                      << "1.2"
                                      << "stage_01";
        QTest::newRow("just read is skipped") << QStringList() << "1.2"
                                              << "1.3"
                                              << "stage_01";
        QTest::newRow("just read with leading zeros") << QStringList() << "01.02"
                                                      << "1.3"
                                                      << "stage_01";
        // Stage 1 counts 13 sections here, so with 1.2 to 1.13 read the next is 2.2.
        QTest::newRow("stage 1 done, opening of stage 2 never offered")
            << sections("stage_01", 2, 13) << "2.1"
            << "2.2"
            << "stage_02";
        QTest::newRow("gap in stage 1") << sections("stage_01", 2, 4) + sections("stage_01", 6, 13) << ""
                                        << "1.5"
                                        << "stage_01";
        QTest::newRow("the gap just read")
            << sections("stage_01", 2, 4) + sections("stage_01", 6, 13) << "1.5"
            << "2.2"
            << "stage_02";
        // Stage 9 is passed over even though it is wholly unread, so the next is 10.3.
        QTest::newRow("stage 9 skipped")
            << allSectionsExcept(sections("stage_09", 2, 11) + sections("stage_10", 3, 3)) << ""
            << "10.3"
            << "stage_10";
        QTest::newRow("stopovers and first sections do not count")
            << allSectionsExcept(sections("stage_23", 2, 2)) + QStringList{"stage_23.zhu", "stage_23.23.1"}
            << ""
            << "23.2"
            << "stage_23";
        // With only stages 9, 20, 22 and 24 unread, none is offered and the result is empty.
        QTest::newRow("only skipped stages unread")
            << allSectionsExcept(sections("stage_09", 2, 11) + sections("stage_20", 2, 10) +
                                 sections("stage_22", 2, 6) + sections("stage_24", 2, 13))
            << ""
            << ""
            << "";
        QTest::newRow("last one just read") << allSectionsExcept(sections("stage_23", 5, 5)) << "23.5"
                                            << ""
                                            << "";
        // A stopover just read is no numbered section, so 1.2 is still offered.
        QTest::newRow("stopover just read is no section") << QStringList() << "zhu"
                                                          << "1.2"
                                                          << "stage_01";
        // Only keys in the exact read-key form count, so all three of these forms leave 1.2
        // unread.
        QTest::newRow("key forms other than the read key do not count")
            << QStringList{"stage_1.1.2", "1.2", "stage_01.1.02"} << ""
            << "1.2"
            << "stage_01";
    }
    void nextReadable() {
        QFETCH(QStringList, read);
        QFETCH(QString, justRead);
        QFETCH(QString, section);
        QFETCH(QString, stage);
        TestPlatform p;
        // An empty justRead becomes nullopt, meaning no section was just read.
        const auto next = AccessService::nextReadableLiSync(
            readMapOf(read), justRead.isEmpty() ? std::nullopt : std::optional<QString>(justRead));
        if (section.isEmpty()) {
            // On failure, the message shows the stage and section that came back.
            QVERIFY2(!next, next ? qPrintable(next->stageId + " " + next->sectionId) : "");
        } else {
            QVERIFY(next);
            QCOMPARE(next->sectionId, section);
            QCOMPARE(next->stageId, stage);
        }
    }

    // --- section counts from the course index

    void sectionCounts_data() {
        QTest::addColumn<QByteArray>("index"); // empty: no file
        QTest::addColumn<QStringList>("stages");
        QTest::addColumn<QList<qint64>>("counts");
        const QStringList probe{"stage_01", "stage_02", "stage_03", "stage_30"};
        // Counts used when no usable index is loaded, in probe order.
        const QList<qint64> builtIn{13, 6, 8, 6};
        QTest::newRow("no file") << QByteArray() << probe << builtIn;
        QTest::newRow("not JSON") << QByteArray("{\"stages\":[") << probe << builtIn;
        QTest::newRow("stages not a list") << QByteArray(R"({"stages":{"1":3}})") << probe << builtIn;
        // Each result is one less than section_count, and ids may be a number, a stage id or bare
        // text.
        QTest::newRow("ids in every form")
            << QByteArray(R"({"stages":[{"id":1,"section_count":4},{"id":"stage_02","section_count":3},)"
                          R"({"id":"3","section_count":2},{"id":30,"section_count":10}]})")
            << probe << QList<qint64>{3, 2, 1, 9};
        // The entries with a null or missing id, a fractional or text count, a non-object and the
        // lowest 64-bit value are skipped. Stages 2, 3 and 30 keep their built-in counts. Stage 1
        // with section_count 1 gives 0.
        QTest::newRow("unusable entries skipped")
            << QByteArray(R"({"stages":[{"id":null,"section_count":4},{"section_count":4},)"
                          R"({"id":2,"section_count":4.0},{"id":3,"section_count":"4"},7,)"
                          R"({"id":30,"section_count":-9223372036854775808},{"id":"1","section_count":1}]})")
            << probe << QList<qint64>{0, 6, 8, 6};
    }
    void sectionCounts() {
        QFETCH(QByteArray, index);
        QFETCH(QStringList, stages);
        QFETCH(QList<qint64>, counts);
        FixtureAssets assets;
        // An empty row leaves the file out, which the asset reader reports as missing.
        if (!index.isEmpty())
            assets.files.insert("assets/data/index.json", index);
        TestPlatform p({.assets = &assets});
        runTask(AccessService::ensureSectionCounts());
        for (qsizetype i = 0; i < stages.size(); ++i)
            QCOMPARE(AccessService::_sectionCount(stages[i]), counts[i]);
        // Any stage form names the same count.
        QCOMPARE(AccessService::_sectionCount("3"), counts[2]);
    }

    // The packaged index names its stages by stage id; each must land under its own stage.
    void packagedIndexCoversEveryStage() {
        TestPlatform p;
        runTask(AccessService::ensureSectionCounts());
        const auto& counts = AccessService::_runtimeSectionCount();
        // The packaged index yields exactly 24 stages, each under its normalised id with a count
        // of at least zero.
        QCOMPARE(counts.size(), 24);
        for (int n = 1; n <= 24; ++n) {
            const QString id = ReadKey::normStage(QString::number(n));
            QVERIFY2(counts.contains(id) && counts.value(id) >= 0, qPrintable(id));
        }
    }

    void nextReadableFollowsTheIndex() {
        FixtureAssets assets;
        // Stage 1 has section_count 3, which leaves two offered sections, 1.2 and 1.3.
        assets.files.insert("assets/data/index.json", R"({"stages":[{"id":1,"section_count":3}]})");
        TestPlatform p({.assets = &assets});
        runTask(AccessService::ensureSectionCounts());
        // With 1.2 read and 1.3 just read, stage 1 is done and the next is 2.2.
        const auto next =
            AccessService::nextReadableLiSync(readMapOf({"stage_01.1.2"}), QStringLiteral("1.3"));
        QCOMPARE(next, std::optional<ReadableSection>(ReadableSection{"2.2", "stage_02"}));
    }

    // --- forced-update gate

    void gate_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: no preference
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("read");
        QTest::addColumn<bool>("locked");
        const auto row = [](const char* name, const QVariant& stored, const QString& stage,
                            const QString& section, bool read, bool locked) {
            QTest::newRow(name) << stored << stage << section << read << locked;
        };
        // The rows place this build's own code at 146: a gate of 147 locks an unread section and
        // 146 does not. Read sections and the stopover stay open. Zero, a negative value, no
        // preference and a value stored as text leave no gate.
        row("never read, gate above", qint64(150), u"stage_03"_s, u"3.2"_s, false, true);
        row("bare stage", qint64(150), u"3"_s, u"3.2"_s, false, true);
        row("read", qint64(150), u"stage_03"_s, u"3.2"_s, true, false);
        row("read, short stage", qint64(150), u"stage_3"_s, u"3.2"_s, true, false);
        row("stopover always open", qint64(150), u"stage_03"_s, u"zhu"_s, false, false);
        row("one above own code", qint64(147), u"stage_03"_s, u"3.2"_s, false, true);
        row("own code reached", qint64(146), u"stage_03"_s, u"3.2"_s, false, false);
        row("below own code", qint64(100), u"stage_03"_s, u"3.2"_s, false, false);
        row("no gate", qint64(0), u"stage_03"_s, u"3.2"_s, false, false);
        row("negative", qint64(-5), u"stage_03"_s, u"3.2"_s, false, false);
        row("missing", QVariant(), u"stage_03"_s, u"3.2"_s, false, false);
        row("stored as text", u"150"_s, u"stage_03"_s, u"3.2"_s, false, false);
    }
    void gate() {
        QFETCH(QVariant, stored);
        QFETCH(QString, stage);
        QFETCH(QString, section);
        QFETCH(bool, read);
        QFETCH(bool, locked);
        TestPlatform p;
        // The row's value is written in its own type; an invalid QVariant writes nothing.
        test::storePreference(p.prefs(), "update_blocked_until_code", stored);
        runTask(AccessService::loadUpdateGate());
        // Only stage_03.3.2 is ever marked, so the "read" rows test that one key against the stage
        // forms in the row.
        const ReadMap map = read ? readMapOf({"stage_03.3.2"}) : ReadMap();
        QCOMPARE(AccessService::isSectionUnlockedSync(map, stage, section), !locked);
    }

    void gateIsLoadedOnce() {
        TestPlatform p;
        p.prefs().setInt("update_blocked_until_code", 150);
        runTask(AccessService::loadUpdateGate());
        QCOMPARE(AccessService::updateGateCode(), 150);
        p.prefs().setInt("update_blocked_until_code", 0); // an update check during the run
        QVERIFY(!AccessService::isSectionUnlockedSync(ReadMap(), "stage_03", "3.2"));
        // The stage text is tried as given too.
        QVERIFY(!AccessService::isUpdateGateLocked(readMapOf({"stage_3.3.2"}), "stage_3", "3.2"));

        TestPlatform q;
        q.prefs().setInt("update_blocked_until_code", 150);
        // A failing read during load leaves the gate at 0 rather than throwing.
        q.memoryPrefs()->failReads = true;
        runTask(AccessService::loadUpdateGate());
        QCOMPARE(AccessService::updateGateCode(), 0);
    }
};

// Runs the tests with no GUI. The moc include is needed because the test class with Q_OBJECT is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestReadLog)
#include "tst_read_log.moc"
