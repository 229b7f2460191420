/*
 * Tests SyncService against the fake HTTP service that TestPlatform starts, with the platform's
 * preferences store, secure store and clock standing for the device. The read-map merge is checked
 * on its own from tables of JSON texts. The other tests store an origin and a token, script one
 * reply per method and path with svc.on, drive SyncService::startupRun to its end with runTask,
 * and then read back the store and the recorded requests. A run goes merge, push, pull; the later
 * tests hold a reply or a worker pool at one step, wipe or log out meanwhile, and check that
 * nothing more is sent or applied.
 */
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/local_data_wipe.h"
#include "services/sync_service.h"
#include "services/user_service.h"
#include "support/held_pool.h"
#include "support/read_map_of.h"
#include "support/test_platform.h"

#include <QTest>
#include <qcoro/qcorotask.h>
#include <qfloat16.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// Paths used both to script replies with svc.on and to pick recorded requests out with requestsTo
// and count.
const QString kMerge = QStringLiteral("/api/v1/sync/merge");
const QString kPush = QStringLiteral("/api/v1/sync/push");
const QString kPull = QStringLiteral("/api/v1/sync/pull");

// The service started, its origin stored as an update check stores it, and a login token at hand.
FakeService& startOnline(TestPlatform& p) {
    // Set after startService because the origin is known only then; without the stored origin or
    // the token a startup run sends nothing.
    auto& svc = p.startService();
    p.prefs().setString("api_base_url", svc.origin());
    p.secure.values.insert("auth_token", "tok-1");
    return svc;
}

Json bodyOf(const RecordedRequest& r) {
    // A body that does not parse gives a default-constructed Json, not an empty optional.
    return parseJson(r.body).value_or(Json());
}

} // namespace

class TestSyncService : public QObject {
    Q_OBJECT
private slots:
    // Each row is remote text, local text and expected merged text. Read together they give the
    // merge's rules: per key the smaller number wins, number texts count as numbers, reals are cut
    // to integers, other values are dropped, and local keys keep their order with remote-only keys
    // after them in remote order.
    void mergeReadMap_data() {
        QTest::addColumn<QString>("remote");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("merged");
        // stage_01.1.2 is 400 remote and 500 local, so 400 stays; stage_01.1.3 exists only
        // remotely, and its text "600" becomes the number 600, placed after the local key.
        QTest::newRow("earlier wins, text read as a number") << R"({"stage_01.1.2":400,"stage_01.1.3":"600"})"
                                                             << R"({"stage_01.1.2":500})"
                                                             << R"({"stage_01.1.2":400,"stage_01.1.3":600})";
        // "abc" is not a number, so the remote value is ignored and local 500 is neither replaced
        // nor removed.
        QTest::newRow("a word is skipped, the local entry stays") << R"({"stage_01.1.2":"abc"})"
                                                                  << R"({"stage_01.1.2":500})"
                                                                  << R"({"stage_01.1.2":500})";
        // Both sides hold 7 for "a", and "a" stays first, where local had it; the remote-only "b"
        // follows even though the remote text lists it first.
        QTest::newRow("equal times keep the local place") << R"({"b":1,"a":7})"
                                                          << R"({"a":7})"
                                                          << R"({"a":7,"b":1})";
        // 12.9 becomes 12, cut rather than rounded to 13; true, null, the array and the object
        // give no entry.
        QTest::newRow("reals cut, bools and nulls skipped")
            << R"({"a":12.9,"b":true,"c":null,"d":[1],"e":{"x":1}})"
            << "{}"
            << R"({"a":12})";
        // Every remote value lies beyond the signed 64-bit range, whether written as an integer, a
        // real or a text, so the result is the local map alone.
        QTest::newRow("too large for 64 bits is skipped")
            << R"({"a":18446744073709551615,"b":1e300,"c":"99999999999999999999","d":1e400})"
            << R"({"a":5})"
            << R"({"a":5})";
        // A top-level array counts as no entries, so the local map passes through unchanged.
        QTest::newRow("a side that is not an object") << "[1,2]"
                                                      << R"({"a":5})"
                                                      << R"({"a":5})";
        // The unparsable local text counts as an empty local side, and the remote map comes back
        // as it is.
        QTest::newRow("a side that is not JSON") << R"({"a":1})"
                                                 << "{oops"
                                                 << R"({"a":1})";
        // The remote "a" is read as 3, the last of its two values; had the first value, 9, been
        // kept, local 5 would have won.
        QTest::newRow("a key twice keeps its last value") << R"({"a":9,"a":3})"
                                                          << R"({"a":5})"
                                                          << R"({"a":3})";
        // " -4 " is read despite its spaces and "+8" despite its plus sign; this row has no local
        // map.
        QTest::newRow("negative and signed texts") << R"({"a":" -4 ","b":"+8"})"
                                                   << ""
                                                   << R"({"a":-4,"b":8})";
    }
    void mergeReadMap() {
        QFETCH(QString, remote);
        QFETCH(QString, local);
        QFETCH(QString, merged);
        // An empty local cell becomes std::nullopt, so such a row tests an absent local map rather
        // than an empty string.
        QCOMPARE(SyncService::mergeReadMap(remote, local.isEmpty() ? std::nullopt : std::optional(local)),
                 merged);
    }

    void mergeOfNothingIsEmpty() {
        QCOMPARE(SyncService::mergeReadMap(std::nullopt, std::nullopt), QString("{}"));
    }

    void idleWithoutStoredOriginOrToken_data() {
        QTest::addColumn<bool>("origin");
        QTest::addColumn<bool>("token");
        QTest::newRow("no origin stored") << false << true;
        QTest::newRow("no token") << true << false;
    }
    void idleWithoutStoredOriginOrToken() {
        QFETCH(bool, origin);
        QFETCH(bool, token);
        TestPlatform p;
        // The built-in origin is the fake service: the client still waits for a stored one.
        auto& svc = p.startService();
        if (origin)
            p.prefs().setString("api_base_url", svc.origin());
        if (token)
            p.secure.values.insert("auth_token", "tok-1");
        // A read map is stored so that the run has something to push; zero requests therefore show
        // that the missing value stopped it, not an empty store.
        p.prefs().setString("read_map", R"({"stage_01.1.1":5})");
        runTask(SyncService::startupRun());
        QCOMPARE(svc.requests().size(), 0);
    }

    void firstRunMakesTheDeviceIdAndKeepsIt() {
        TestPlatform p;
        // init on a fresh platform stores the clock's epoch milliseconds as the device id; a
        // second init after the clock has moved keeps that id, so the id is made once and then
        // read back.
        runTask(SyncService::_instance().init());
        const QString id = QString::number(p.clock.epochMs());
        QCOMPARE(p.prefs().getString("device_id"), std::optional(id));
        QCOMPARE(SyncService::_instance().deviceId, id);
        p.clock.advance(5000);
        runTask(SyncService::_instance().init());
        QCOMPARE(p.prefs().getString("device_id"), std::optional(id));
    }

    void startupRunRoundTrip() {
        TestPlatform p;
        auto& svc = startOnline(p);
        p.prefs().setString("read_map", R"({"stage_01.1.2":500})");
        p.prefs().setBool("settings_sound", false);
        p.prefs().setString("avatar_index_note", "not synced");
        p.prefs().setString("last_sync_time", "2026-02-01T00:00:00+08:00");
        // The read map travels as its JSON text.
        QByteArray mergeReply = R"({"entries":[
                   {"key":"read_map","value":"READ_MAP"},
                   {"key":"settings_sound","value":true},
                   {"key":"settings_list","value":["a","b"]},
                   {"key":"settings_big","value":18446744073709551615},
                   {"key":"settings_rate","value":1.5},
                   {"key":"api_base_url","value":"evil origin"},
                   {"key":"auth_token","value":"stolen"},
                   "not an object",
                   {"value":"no key"},
                   {"key":7,"value":"key not text"},
                   {"key":"bookmark_1","value":"3.2"}
                 ],"server_time":"2026-03-01T09:00:00+08:00"})";
        // The placeholder becomes an escaped JSON text, so the merge reply's read_map value is a
        // string holding a map, one of whose values is itself the text "600".
        mergeReply.replace("READ_MAP", "{\\\"stage_01.1.2\\\":400,\\\"stage_01.1.3\\\":\\\"600\\\"}");
        svc.on("POST", kMerge, FakeReply::json(200, mergeReply));
        svc.on("POST", kPush, FakeReply::json(200, "{}"));
        // The pull's read_map value is an object rather than text, with a number written as text
        // inside, and its server_time is empty.
        svc.on("GET", kPull,
               FakeReply::json(200, R"({"entries":[{"key":"read_map","value":{"stage_02.2.1":"800"}}],
                                        "server_time":""})"));

        runTask(SyncService::startupRun());

        // Traced: the merge reply's 400 beats local 500 and its "600" adds stage_01.1.3 as 600;
        // the pull then adds stage_02.2.1 as 800 from an object value, so both value forms are
        // merged.
        QCOMPARE(p.prefs().getString("read_map"),
                 std::optional<QString>(R"({"stage_01.1.2":400,"stage_01.1.3":600,"stage_02.2.1":800})"));
        QCOMPARE(p.prefs().getBool("settings_sound"), std::optional(true));
        // An array value and an integer beyond the 64-bit range are not stored at all.
        QVERIFY(!p.prefs().contains("settings_list"));
        QVERIFY(!p.prefs().contains("settings_big"));
        // A real is stored as a double, while a text that looks like a number stays text.
        QCOMPARE(p.prefs().getDouble("settings_rate"), std::optional(1.5));
        QCOMPARE(p.prefs().getString("bookmark_1"), std::optional<QString>("3.2"));
        // The reply's api_base_url and auth_token entries are not applied: the stored origin
        // stays, and no auth_token key appears in the preferences.
        QCOMPARE(p.prefs().getString("api_base_url"), std::optional(svc.origin()));
        QVERIFY(!p.prefs().contains("auth_token"));
        // An empty "server_time" from the pull keeps the merge's.
        QCOMPARE(p.prefs().getString("last_sync_time"), std::optional<QString>("2026-03-01T09:00:00+08:00"));

        const auto merges = svc.requestsTo(kMerge);
        QCOMPARE(merges.size(), 1);
        QCOMPARE(merges[0].header("Authorization"), QByteArray("Bearer tok-1"));
        QCOMPARE(merges[0].header("Content-Type"), QByteArray("application/json"));
        const Json merge = bodyOf(merges[0]);
        // The device id sent is the one init made from the fake clock, which this test never
        // advances.
        QCOMPARE(toQString(merge["device_id"].get<std::string>()), QString::number(p.clock.epochMs()));
        // The synced kinds only, in the store's key order, the read map as its text.
        QCOMPARE(merge["entries"].size(), size_t(2));
        QCOMPARE(merge["entries"][0]["key"], Json("read_map"));
        QCOMPARE(merge["entries"][0]["value"], Json(R"({"stage_01.1.2":500})"));
        QCOMPARE(merge["entries"][0]["updated_at"], Json("2026-03-01T09:00:00.000"));
        QCOMPARE(merge["entries"][1]["key"], Json("settings_sound"));
        QCOMPARE(merge["entries"][1]["value"], Json(false));

        // The push carries bookmark_1 and settings_rate, which only the merge reply brought, so
        // the push is built after the merge reply is applied; settings_list and settings_big are
        // absent because they were never stored.
        const Json push = bodyOf(svc.requestsTo(kPush).value(0));
        QCOMPARE(push["entries"].size(), size_t(4)); // read_map, bookmark_1, settings_rate, settings_sound
        const auto pulls = svc.requestsTo(kPull);
        QCOMPARE(pulls.size(), 1);
        // The "+" of the offset is encoded, not left to be read as a space.
        QCOMPARE(pulls[0].query, QString("since=2026-03-01T09%3A00%3A00%2B08%3A00"));
        QCOMPARE(pulls[0].header("Authorization"), QByteArray("Bearer tok-1"));
    }

    void failedPushSkipsThePull() {
        TestPlatform p;
        auto& svc = startOnline(p);
        p.prefs().setString("read_map", R"({"stage_01.1.2":500})");
        svc.on("POST", kMerge, FakeReply::json(500, "{}"));
        svc.on("POST", kPush, FakeReply::json(401, "{}"));
        // QTest::ignoreMessage fails the test if this exact debug line is not printed, so both the
        // wording and the status code are checked.
        QTest::ignoreMessage(QtDebugMsg, "[sync] push failed: HTTP 401; 跳过拉取以免覆盖本地进度");
        runTask(SyncService::startupRun());
        // Without a pull nothing is overwritten: the read map stays as it was, and no sync time is
        // stored.
        QCOMPARE(svc.count(kPull), 0);
        QCOMPARE(p.prefs().getString("read_map"), std::optional<QString>(R"({"stage_01.1.2":500})"));
        QVERIFY(!p.prefs().contains("last_sync_time"));
    }

    void nothingToPushStillPulls() {
        TestPlatform p;
        auto& svc = startOnline(p);
        svc.on("POST", kMerge, FakeReply::text(200, "not json"));
        svc.on("GET", kPull, FakeReply::json(503, "{}"));
        QTest::ignoreMessage(QtDebugMsg, "[sync] pull failed: HTTP 503");
        runTask(SyncService::startupRun());
        QCOMPARE(svc.count(kMerge), 1);
        // An empty store sends an empty entries array, and with nothing to push no push request is
        // made.
        QCOMPARE(bodyOf(svc.requestsTo(kMerge)[0])["entries"], Json::array());
        QCOMPARE(svc.count(kPush), 0);
        const auto pulls = svc.requestsTo(kPull);
        QCOMPARE(pulls.size(), 1);
        // No last_sync_time is stored, so the pull carries no since parameter; its 503 is only
        // logged.
        QCOMPARE(pulls[0].query, QString());
    }

    // A wipe, or a log-out that keeps the personal content, while an exchange waits for the service ends
    // the run: the late reply is not applied, nothing more is sent with the removed token, and what the
    // store holds stays as it was (clear after a wipe).
    void leavingEndsTheRunningExchange_data() {
        QTest::addColumn<QString>("stalled");
        QTest::addColumn<bool>("wipe");
        for (const bool wipe : {true, false}) {
            const char* how = wipe ? "wipe" : "log-out";
            QTest::addRow("%s at merge", how) << kMerge << wipe;
            QTest::addRow("%s at push", how) << kPush << wipe;
            QTest::addRow("%s at pull", how) << kPull << wipe;
        }
    }
    void leavingEndsTheRunningExchange() {
        QFETCH(QString, stalled);
        QFETCH(bool, wipe);
        TestPlatform p;
        auto& svc = startOnline(p);
        p.prefs().setString("read_map", R"({"stage_01.1.2":500})");
        // A reply that, if applied, would change both the read map and settings_sound, so any late
        // application shows in the store.
        const QByteArray reply = dumpCompact(
            Json{{"entries", Json::array({Json{{"key", "read_map"}, {"value", R"({"stage_03.3.2":9})"}},
                                          Json{{"key", "settings_sound"}, {"value", true}}})},
                 {"server_time", "2026-03-01T09:00:00+08:00"}});
        svc.on("POST", kMerge, FakeReply::json(200, reply));
        svc.on("POST", kPush, FakeReply::json(200, "{}"));
        svc.on("GET", kPull, FakeReply::json(200, reply));
        svc.on(stalled == kPull ? "GET" : "POST", stalled, FakeReply::stall());

        auto run = SyncService::startupRun();
        // Waits until the fake service holds exactly one request, so the leave happens while that
        // exchange is open.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        const auto sentBefore = svc.requests().size();
        const QStringList keysBefore = p.prefs().keys();
        const auto mapBefore = p.prefs().getString("read_map");
        if (wipe)
            runTask(LocalDataWipe::wipeAll(false));
        else
            runTask(UserService::logout());
        // A successful reply is released after the leave, so the test shows that the reply is
        // discarded, not merely missing.
        svc.releaseStalled(FakeReply::json(200, reply));
        runTask(std::move(run));

        if (wipe) {
            // After a wipe the store must hold no key at all; on failure the message lists any
            // keys that remain.
            QVERIFY2(p.prefs().keys().isEmpty(), qPrintable(p.prefs().keys().join(", ")));
        } else {
            QCOMPARE(p.prefs().keys(), keysBefore);
            QCOMPARE(p.prefs().getString("read_map"), mapBefore);
        }
        QCOMPARE(svc.requests().size(), sentBefore);
        QVERIFY(SyncService::_instance().token.isEmpty());
    }

    // A long read map in a reply is merged on a worker: a read mark made meanwhile is merged with it, and
    // a wipe meanwhile leaves the cleared store clear.
    void longReadMapIsMergedAside_data() {
        QTest::addColumn<bool>("mark");
        QTest::newRow("read mark meanwhile") << true;
        QTest::newRow("wipe meanwhile") << false;
    }
    void longReadMapIsMergedAside() {
        QFETCH(bool, mark);
        TestPlatform p;
        // The counts below (4000, plus the remote key, plus the mark, make 4002) show that this
        // text holds 4000 entries and neither key touched later.
        p.prefs().setString("read_map", longMapText(4000));
        (void)AccessService::_readMapNow(); // kept decoded, so the mark needs no worker
        // HeldPool keeps worker tasks from finishing until release(), so the merge stays pending.
        HeldPool pool;
        auto apply = SyncService::_instance()._applyEntry("read_map", Json(R"({"stage_01.1.2":400})"));
        // Ten turns of the event loop still leave the apply pending, so its work waits on the held
        // pool and not on events.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!apply.isReady());
        if (mark)
            runTask(AccessService::markRead("2", "2.2"));
        else
            runTask(LocalDataWipe::wipeAll(false));
        pool.release();
        runTask(std::move(apply));
        if (!mark) {
            // The finished merge is not written into the cleared store.
            QVERIFY(!p.prefs().contains("read_map"));
            return;
        }
        const ReadMap stored = AccessService::_readMapNow();
        QCOMPARE(stored.size(), 4002);
        QCOMPARE(stored.value("stage_01.1.2"), std::optional<qint64>(400));
        // markRead("2", "2.2") recorded stage_02.2.2 at the clock's current time, and that entry
        // survived the worker's merge.
        QCOMPARE(stored.value("stage_02.2.2"), std::optional<qint64>(p.clock.epochMs()));
    }

    // A long read map received over a short one is made into text and merged on a worker too.
    void longRemoteMapOverShortLocalIsMergedAside() {
        TestPlatform p;
        p.prefs().setString("read_map", R"({"stage_01.1.2":400})");
        HeldPool pool;
        auto apply = SyncService::_instance()._applyEntry("read_map", Json(toStd(longMapText(4000))));
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!apply.isReady());
        QCOMPARE(p.prefs().getString("read_map"), std::optional<QString>(R"({"stage_01.1.2":400})"));
        pool.release();
        runTask(std::move(apply));
        const ReadMap stored = AccessService::_readMapNow();
        // 4000 remote entries plus the local stage_01.1.2 make 4001, and the local entry keeps its
        // first place.
        QCOMPARE(stored.size(), 4001);
        QCOMPARE(stored.entries().first(), ReadMap::Entry("stage_01.1.2", 400));
        QCOMPARE(stored.value("stage_04.39.99"), std::optional<qint64>(4000));
    }

    // A request carrying a long read map is written on a worker: it goes out whole once written, and not
    // at all when the run ended meanwhile.
    void longRequestBodyIsWrittenAside_data() {
        QTest::addColumn<bool>("leave");
        QTest::newRow("sent once written") << false;
        QTest::newRow("log-out meanwhile") << true;
    }
    void longRequestBodyIsWrittenAside() {
        QFETCH(bool, leave);
        TestPlatform p;
        auto& svc = startOnline(p);
        const QString text = longMapText(4000);
        p.prefs().setString("read_map", text);
        svc.on("POST", kMerge, FakeReply::json(200, "{}"));
        svc.on("POST", kPush, FakeReply::json(200, "{}"));
        svc.on("GET", kPull, FakeReply::json(200, "{}"));
        // Held before startupRun, so writing the first request body waits on the pool.
        HeldPool pool;
        auto run = SyncService::startupRun();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!run.isReady());
        QCOMPARE(svc.requests().size(), 0);
        if (leave)
            runTask(UserService::logout());
        pool.release();
        runTask(std::move(run));
        if (leave) {
            // Logging out during the write means the written body is never sent, nor any later
            // request.
            QCOMPARE(svc.requests().size(), 0);
            return;
        }
        const auto merges = svc.requestsTo(kMerge);
        QCOMPARE(merges.size(), 1);
        QCOMPARE(merges[0].header("Content-Type"), QByteArray("application/json"));
        // Both merge and push carry the whole read-map text, unchanged, as the value of their
        // first entry.
        QCOMPARE(bodyOf(merges[0])["entries"][0]["value"], Json(toStd(text)));
        QCOMPARE(bodyOf(svc.requestsTo(kPush).value(0))["entries"][0]["value"], Json(toStd(text)));
        QCOMPARE(svc.count(kPull), 1);
    }

    void unreadableStoreEndsTheRunBeforeAnyExchange() {
        TestPlatform p;
        auto& svc = startOnline(p);
        // Secure-store reads fail, so the token cannot be read; startupRun throws a std::exception
        // before any request goes out.
        p.secure.failReads = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(SyncService::startupRun()));
        QCOMPARE(svc.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSyncService)
#include "tst_sync_service.moc"
