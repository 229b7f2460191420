/*
 * Tests the feedback service: submitting a report, queueing it in preferences when it cannot be
 * sent, and flushPending, which posts queued entries. A FakeService records each request and
 * answers with scripted replies such as JSON, plain text, a closed connection, a cut-off body or a
 * stall, while the fake clock drives the timeouts and the memory preferences and secure store can
 * be made to fail. Replies carrying a JSON error are reported without queueing; network failures,
 * unreadable bodies and 401 replies queue the report with its time. The flush tests check default
 * fields, which entries stay, timeouts, and how overlapping flushes and submits share one queue.
 */
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/feedback_service.h"
#include "support/device_token.h"
#include "support/test_platform.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// The endpoint every submit and flush posts to; counts and recorded requests are looked up by it.
const QString kPath = QStringLiteral("/api/v1/feedback");
// Message expected for any failure at the network level, after the report has been queued.
const QString kOffline = QStringLiteral("网络不通，反馈已暂存本地，联网后自动提交");

// A login the access service takes as usable for device "dev-1" until 2100, past any fake clock.
void storeToken(TestPlatform& p) {
    test::logIn(p, "dev-1", 4102444800);
}

// The fake service started and the device logged in.
FakeService& startLoggedIn(TestPlatform& p) {
    auto& svc = p.startService();
    storeToken(p);
    return svc;
}

QString bearer(TestPlatform& p) {
    // The header is rebuilt from the secure store's auth_token, the value the login stored.
    return "Bearer " + p.secure.values.value("auth_token");
}

// Maps a data-row mode to a scripted reply. Any mode not named here, "json" in these rows, gives a
// JSON reply, and "close" ignores status and body.
FakeReply replyOf(const QString& mode, int status, const QByteArray& body) {
    if (mode == "text")
        return FakeReply::text(status, body);
    if (mode == "close")
        return FakeReply::close();
    if (mode == "cutoff")
        return FakeReply::cutOff(body);
    return FakeReply::json(status, body);
}

QStringList queue(TestPlatform& p) {
    // An absent queue key reads as an empty list, so tests can compare without checking for it
    // first.
    return p.prefs().getStringList(FeedbackService::queueKey()).value_or(QStringList());
}

// A queue entry as stored, with the given report text.
QString entry(const QString& detail) {
    // A stored entry is the request body plus an "at" time; a fixed time keeps the text the same
    // on every call for string comparisons.
    Json e = FeedbackService::body("typo", detail, "stage_01", "1.1");
    e["at"] = "2026-02-01T08:00:00.000";
    return QString::fromUtf8(dumpCompact(e));
}

QStringList detailsSent(const QList<RecordedRequest>& requests) {
    QStringList out;
    for (const auto& r : requests)
        out << jsonString(*parseJsonObject(r.body), "detail").value_or("?");
    return out;
}

} // namespace

namespace lumavo {
// Lets QCOMPARE print a FeedbackResult as ok or not ok with its message when a comparison fails.
char* toString(const FeedbackResult& r) {
    return QTest::toString(QString("{%1, %2}").arg(r.ok ? "ok" : "not ok", r.message));
}
} // namespace lumavo

class TestFeedbackService : public QObject {
    Q_OBJECT
private slots:
    void kindsHaveTheirWireLabelAndHint() {
        // Four kinds. Each must survive a round trip through its wire name, and wire names are
        // case-sensitive, as "Typo" shows.
        QCOMPARE(FeedbackKind::values().size(), size_t(4));
        const FeedbackKind k = FeedbackKind::pronunciation;
        QCOMPARE(k.wire(), QString("pronunciation"));
        QCOMPARE(k.label(), QString("读音读错"));
        QCOMPARE(k.hint(), QString("比如：录音把「桔梗」读成了「结梗」"));
        QCOMPARE(FeedbackKind(FeedbackKind::other).hint(), QString("写下你的建议…"));
        for (FeedbackKind kind : FeedbackKind::values())
            QCOMPARE(FeedbackKind::fromWire(kind.wire())->value(), kind.value());
        QVERIFY(!FeedbackKind::fromWire("Typo"));
    }

    void acceptedReportIsSentAsCompactJson_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("200 with token") << 200 << true;
        QTest::newRow("201 with token") << 201 << true;
        QTest::newRow("200 without token") << 200 << false;
    }
    // Both 200 and 201 count as accepted; without a login the request carries no Authorization
    // header.
    void acceptedReportIsSentAsCompactJson() {
        QFETCH(int, status);
        QFETCH(bool, withToken);
        TestPlatform p;
        auto& svc = p.startService();
        if (withToken)
            storeToken(p);
        svc.on("POST", kPath, FakeReply::json(status, "{}"));

        const auto r =
            runTask(FeedbackService::submit(" \u3000这里错了\n", FeedbackKind::content, "3.2", "stage_03"));

        QCOMPARE(r, (FeedbackResult{true, "已收到！"}));
        const auto sent = svc.requestsTo(kPath);
        QCOMPARE(sent.size(), 1);
        // Compact JSON in a fixed key order, with an empty quote when none is given.
        QCOMPARE(sent[0].body, QByteArray(R"({"kind":"content","detail":"这里错了","stageId":"stage_03",)"
                                          R"("sectionId":"3.2","quote":""})"));
        QCOMPARE(sent[0].header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(sent[0].hasHeader("Authorization"), withToken);
        if (withToken)
            QCOMPARE(QString::fromLatin1(sent[0].header("Authorization")), bearer(p));
        // An accepted report writes nothing to the queue key.
        QVERIFY(!p.prefs().contains(FeedbackService::queueKey()));
    }

    void lengthIsCheckedOnTheTrimmedText_data() {
        QTest::addColumn<QString>("detail");
        QTest::addColumn<bool>("sent");
        QTest::newRow("three letters in spaces") << "   abc   " << false;
        QTest::newRow("three with BOM and ideographic space") << "\uFEFFabc\u3000" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("four letters") << " abcd " << true;
        QTest::newRow("two emoji are four UTF-16 units") << "😀😀" << true;
    }
    void lengthIsCheckedOnTheTrimmedText() {
        QFETCH(QString, detail);
        QFETCH(bool, sent);
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("POST", kPath, FakeReply::json(200, "{}"));

        const auto r = runTask(FeedbackService::submit(detail, FeedbackKind::typo, "1.1", "stage_01"));

        QCOMPARE(r.ok, sent);
        QCOMPARE(svc.count(kPath), sent ? 1 : 0);
        if (!sent)
            QCOMPARE(r.message, QString("请写得再具体一点（至少 4 个字）"));
        else
            QCOMPARE(detailsSent(svc.requestsTo(kPath)), QStringList{detail.trimmed()});
        QVERIFY(!p.prefs().contains(FeedbackService::queueKey()));
    }

    void rejectedOrFailedReport_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("queued");
        // A JSON reply whose error is a non-blank string or a number is shown as is, 42 becoming
        // "42". A null, blank or absent error gives a message with the status code. None of these
        // are queued.
        QTest::newRow("500 with error")
            << "json" << 500 << QByteArray(R"({"error":"服务器维护中"})") << "服务器维护中" << false;
        QTest::newRow("400 with numeric error")
            << "json" << 400 << QByteArray(R"({"error":42})") << "42" << false;
        QTest::newRow("400 with null error")
            << "json" << 400 << QByteArray(R"({"error":null})") << "提交失败（400），请稍后再试" << false;
        QTest::newRow("422 with blank error")
            << "json" << 422 << QByteArray(R"({"error":" "})") << "提交失败（422），请稍后再试" << false;
        QTest::newRow("404 without error")
            << "json" << 404 << QByteArray(R"({"ok":false})") << "提交失败（404），请稍后再试" << false;
        // Plain text, a JSON array, a closed connection or a body cut off even under 200 count as
        // network failures and are queued; 401 gets its own message and is queued too.
        QTest::newRow("500 plain text")
            << "text" << 500 << QByteArray("Internal Server Error") << kOffline << true;
        QTest::newRow("503 JSON array") << "json" << 503 << QByteArray("[1]") << kOffline << true;
        QTest::newRow("401 JSON") << "json" << 401 << QByteArray(R"({"error":"expired"})")
                                  << "登录状态失效，反馈已暂存，下次打开会自动提交" << true;
        QTest::newRow("401 plain text")
            << "text" << 401 << QByteArray("nope") << "登录状态失效，反馈已暂存，下次打开会自动提交" << true;
        QTest::newRow("connection closed") << "close" << 0 << QByteArray() << kOffline << true;
        QTest::newRow("body cut off") << "cutoff" << 200 << QByteArray(R"({"ok")") << kOffline << true;
    }
    void rejectedOrFailedReport() {
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, queued);
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("POST", kPath, replyOf(mode, status, body));

        const auto r =
            runTask(FeedbackService::submit("  第3里有错字  ", FeedbackKind::typo, "3.2", "stage_03"));

        QCOMPARE(r, (FeedbackResult{false, message}));
        // The network stack itself sends a request again once when the connection drops unanswered.
        if (mode != "close")
            QCOMPARE(svc.count(kPath), 1);
        if (!queued) {
            QVERIFY(!p.prefs().contains(FeedbackService::queueKey()));
            return;
        }
        // The queued entry is the request body plus "at", the fake clock's local time to the
        // millisecond.
        QCOMPARE(
            queue(p),
            QStringList{R"({"kind":"typo","detail":"第3里有错字","stageId":"stage_03","sectionId":"3.2",)"
                        R"("quote":"","at":"2026-03-01T09:00:00.000"})"});
    }

    void withoutServerTheReportIsQueued_data() {
        QTest::addColumn<bool>("serviceRunning");
        // No built-in origin and no service started, against an empty stored origin with a running
        // service: both queue with the same message.
        QTest::newRow("no origin built in") << false;
        QTest::newRow("stored origin is empty") << true;
    }
    void withoutServerTheReportIsQueued() {
        QFETCH(bool, serviceRunning);
        TestPlatform p;
        if (serviceRunning) {
            p.startService();
            p.prefs().setString("api_base_url", "");
        }
        // 1234 ms later, so the queued "at" moves by one second and 234 milliseconds.
        p.clock.advance(1234);

        const auto r =
            runTask(FeedbackService::submit("录音读错了", FeedbackKind::pronunciation, "zhu", "stage_24"));

        QCOMPARE(r, (FeedbackResult{false, "当前未连接服务器，已存到本地，联网后会自动提交"}));
        QCOMPARE(queue(p),
                 QStringList{R"({"kind":"pronunciation","detail":"录音读错了","stageId":"stage_24",)"
                             R"("sectionId":"zhu","quote":"","at":"2026-03-01T09:00:01.234"})"});
        if (serviceRunning)
            QVERIFY(p.service().requests().isEmpty());
    }

    void noServiceListeningQueuesWithTheNetworkMessage() {
        TestPlatform p;
        QString origin;
        {
            // A port that was just free: nothing answers there.
            lumavo::test::FakeService gone;
            // The origin is kept after the fake service closes, so the posted request finds
            // nothing listening.
            origin = gone.origin();
        }
        p.prefs().setString("api_base_url", origin);
        storeToken(p);

        const auto r = runTask(FeedbackService::submit("这里错了吧", FeedbackKind::other, "1.1", "stage_01"));

        QCOMPARE(r, (FeedbackResult{false, kOffline}));
        QCOMPARE(queue(p).size(), 1);
    }

    void submitTimesOutAfterTwentySeconds() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("POST", kPath, FakeReply::stall());

        auto task = FeedbackService::submit("这里错了吧", FeedbackKind::typo, "1.1", "stage_01");
        // Waits until the server is holding the request, so the timeout counts from a sent
        // request.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        // One millisecond short of twenty seconds the task is still waiting; the next millisecond
        // ends it.
        p.clock.advance(19999);
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        p.clock.advance(1);
        const auto r = runTask(std::move(task));

        QCOMPARE(r, (FeedbackResult{false, kOffline}));
        QCOMPARE(queue(p).size(), 1);
    }

    void failingStoreNeverThrows() {
        TestPlatform p;
        // No service is started, so the report can be neither sent nor queued, and submit returns
        // a message instead of throwing.
        p.memoryPrefs()->failWrites = true;
        auto r = runTask(FeedbackService::submit("这里错了吧", FeedbackKind::typo, "1.1", "stage_01"));
        QCOMPARE(r, (FeedbackResult{false, "反馈未能送出，也未能存到本地，请稍后再试"}));

        p.memoryPrefs()->failWrites = false;
        p.memoryPrefs()->failReads = true;
        r = runTask(FeedbackService::submit("这里错了吧", FeedbackKind::typo, "1.1", "stage_01"));
        QVERIFY(!r.ok);
        // With reads failing, the flush finds nothing it can send and returns 0.
        QCOMPARE(runTask(FeedbackService::flushPending()), 0);
    }

    void queueKeepsTheNewestFifty() {
        TestPlatform p;
        QStringList old;
        for (int i = 1; i <= 50; ++i)
            old << entry(QString("旧的第%1条").arg(i));
        p.prefs().setStringList(FeedbackService::queueKey(), old);

        // 50 stored plus one new exceeds the cap of 50, so the oldest entry goes and the new one
        // is last.
        runTask(FeedbackService::submit("新的一条反馈", FeedbackKind::typo, "1.1", "stage_01"));

        const QStringList q = queue(p);
        QCOMPARE(q.size(), 50);
        QCOMPARE(q.first(), entry("旧的第2条"));
        QCOMPARE(jsonString(*parseJsonObject(q.last().toUtf8()), "detail"), QString("新的一条反馈"));
    }

    void queueUnderAnotherTypeIsNotLost() {
        TestPlatform p;
        // A queue stored as one string is read as a one-entry list and kept ahead of the new
        // report.
        p.prefs().setString(FeedbackService::queueKey(), entry("单独存着的一条"));
        runTask(FeedbackService::submit("新的一条反馈", FeedbackKind::typo, "1.1", "stage_01"));
        const QStringList q = queue(p);
        QCOMPARE(q.size(), 2);
        QCOMPARE(q.first(), entry("单独存着的一条"));
    }

    void flushSendsEntriesWithDefaultsAndKeepsTheRest() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        // Bodies containing "rejected" get a 500 reply, all others 201.
        svc.on("POST", kPath, [](const RecordedRequest& r) {
            return r.body.contains("rejected") ? FakeReply::json(500, "{}") : FakeReply::json(201, "{}");
        });
        const QStringList stored{
            R"({})",
            R"({"kind":"content","detail":"d","stageId":"stage_02","sectionId":"2.1","quote":"q","at":"2026-01-01T00:00:00.000"})",
            "not json",
            R"({"kind":"typo","detail":"rejected"})",
            "[1,2]",
            R"({"kind":null,"detail":5,"sectionId":true})",
        };
        p.prefs().setStringList(FeedbackService::queueKey(), stored);

        // The return counts accepted entries: the empty object, the full entry and the one with
        // odd types, three of the four sent.
        QCOMPARE(runTask(FeedbackService::flushPending()), 3);

        QList<QByteArray> bodies;
        for (const auto& r : svc.requestsTo(kPath)) {
            bodies << r.body;
            QCOMPARE(QString::fromLatin1(r.header("Authorization")), bearer(p));
        }
        // Missing fields are sent empty and a missing or null kind as "other"; the number 5 and
        // true are sent as strings, and "at" is not sent. "not json" and "[1,2]" are never posted.
        QCOMPARE(bodies,
                 (QList<QByteArray>{
                     R"({"kind":"other","detail":"","stageId":"","sectionId":"","quote":""})",
                     R"({"kind":"content","detail":"d","stageId":"stage_02","sectionId":"2.1","quote":"q"})",
                     R"({"kind":"typo","detail":"rejected","stageId":"","sectionId":"","quote":""})",
                     R"({"kind":"other","detail":"5","stageId":"","sectionId":"true","quote":""})",
                 }));
        // Unreadable entries and the rejected one stay, in their original order.
        QCOMPARE(queue(p), (QStringList{stored[2], stored[3], stored[4]}));
    }

    void flushWithNothingToDoTouchesNothing_data() {
        QTest::addColumn<bool>("entries");
        QTest::addColumn<bool>("origin");
        QTest::newRow("empty queue") << false << true;
        QTest::newRow("no origin") << true << false;
    }
    void flushWithNothingToDoTouchesNothing() {
        QFETCH(bool, entries);
        QFETCH(bool, origin);
        TestPlatform p;
        if (origin)
            p.startService();
        if (entries)
            p.prefs().setStringList(FeedbackService::queueKey(), {entry("a")});
        // A flush with nothing to send must leave the store's write count unchanged.
        const int writes = p.memoryPrefs()->writes;

        QCOMPARE(runTask(FeedbackService::flushPending()), 0);

        QCOMPARE(p.memoryPrefs()->writes, writes);
        if (origin)
            QVERIFY(p.service().requests().isEmpty());
    }

    void flushTokenFailureKeepsTheQueue() {
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("POST", kPath, FakeReply::json(200, "{}"));
        p.prefs().setStringList(FeedbackService::queueKey(), {entry("a"), entry("b")});
        // With no token readable the flush sends nothing and keeps both entries.
        p.secure.failReads = true;

        QCOMPARE(runTask(FeedbackService::flushPending()), 0);

        QCOMPARE(queue(p), (QStringList{entry("a"), entry("b")}));
        QCOMPARE(svc.count(kPath), 0);
    }

    void flushEntryTimesOutAfterFifteenSeconds() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        // Only the first post stalls; later posts get 200.
        svc.once("POST", kPath, FakeReply::stall());
        svc.on("POST", kPath, FakeReply::json(200, "{}"));
        p.prefs().setStringList(FeedbackService::queueKey(), {entry("slow"), entry("fast")});

        auto task = FeedbackService::flushPending();
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        // An entry is given up after fifteen seconds, five less than submit allows; the flush then
        // sends the next entry.
        p.clock.advance(14999);
        QCoreApplication::processEvents();
        QVERIFY(!task.isReady());
        p.clock.advance(1);

        QCOMPARE(runTask(std::move(task)), 1);
        // The timed-out entry stays queued and only the accepted one is removed.
        QCOMPARE(queue(p), QStringList{entry("slow")});
    }

    void acceptedReportSendsTheQueueBeforeAnswering() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("POST", kPath, FakeReply::json(200, "{}"));
        p.prefs().setStringList(FeedbackService::queueKey(), {entry("queued")});

        const auto r =
            runTask(FeedbackService::submit("新的一条反馈", FeedbackKind::typo, "1.1", "stage_01"));

        QVERIFY(r.ok);
        // The new report is posted first and the queued one after it, before submit returns.
        QCOMPARE(detailsSent(svc.requestsTo(kPath)), (QStringList{"新的一条反馈", "queued"}));
        QCOMPARE(queue(p), QStringList());
    }

    void acceptedReportIsNotQueuedWhenTheQueuePassFails() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        auto* prefs = p.memoryPrefs();
        // The store breaks after the service has taken the report.
        svc.on("POST", kPath, [prefs](const RecordedRequest&) {
            // Reads fail only after the server has accepted the report, so the queue pass that
            // follows cannot read the queue.
            prefs->failReads = true;
            return FakeReply::json(200, "{}");
        });

        const auto r =
            runTask(FeedbackService::submit("新的一条反馈", FeedbackKind::typo, "1.1", "stage_01"));

        prefs->failReads = false;
        QCOMPARE(r, (FeedbackResult{true, "已收到！"}));
        // The accepted report still counts as delivered and is not added to the queue.
        QVERIFY(!p.prefs().contains(FeedbackService::queueKey()));
    }

    void reportQueuedDuringAFlushStays() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        // The queued report stalls; the new one is turned away with 401 and so queued while the pass runs.
        svc.on("POST", kPath, [](const RecordedRequest& r) {
            // The queued entry stalls; the new report gets 401 and is queued while the flush is
            // still running.
            return r.body.contains("queued") ? FakeReply::stall() : FakeReply::json(401, "{}");
        });
        p.prefs().setStringList(FeedbackService::queueKey(), {entry("queued")});

        auto flush = FeedbackService::flushPending();
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        const auto r =
            runTask(FeedbackService::submit("新的一条反馈", FeedbackKind::typo, "1.1", "stage_01"));
        QVERIFY(!r.ok);
        QCOMPARE(queue(p).size(), 2);
        svc.releaseStalled(FakeReply::json(200, "{}"));

        // The flush removes only the entry it sent, so the report queued meanwhile stays.
        QCOMPARE(runTask(std::move(flush)), 1);
        const QStringList q = queue(p);
        QCOMPARE(q.size(), 1);
        QCOMPARE(jsonString(*parseJsonObject(q[0].toUtf8()), "detail"), QString("新的一条反馈"));
    }

    void overlappingFlushesSendEachEntryOnce() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        bool stall = true;
        svc.on("POST", kPath, [&stall](const RecordedRequest&) {
            return stall ? FakeReply::stall() : FakeReply::json(200, "{}");
        });
        p.prefs().setStringList(FeedbackService::queueKey(), {entry("a"), entry("b")});

        auto first = FeedbackService::flushPending();
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        // Starts while the first flush is stalled; it waits for that pass to finish.
        auto second = FeedbackService::flushPending();
        // Queued while the first pass runs: the waiting pass picks it up.
        FeedbackService::_queue(FeedbackKind::typo, "c", "stage_01", "1.1");
        stall = false;
        svc.releaseStalled(FakeReply::json(200, "{}"));

        // The first pass sends a and b only; c, queued during it, goes to the waiting second pass.
        QCOMPARE(runTask(std::move(first)), 2);
        QCOMPARE(runTask(std::move(second)), 1);
        QCOMPARE(detailsSent(svc.requestsTo(kPath)), (QStringList{"a", "b", "c"}));
        QCOMPARE(queue(p), QStringList());
    }

    void acceptedReportWaitsForARunningFlush() {
        TestPlatform p;
        auto& svc = startLoggedIn(p);
        svc.on("POST", kPath, [](const RecordedRequest& r) {
            return r.body.contains("queued") ? FakeReply::stall() : FakeReply::json(200, "{}");
        });
        p.prefs().setStringList(FeedbackService::queueKey(), {entry("queued")});

        auto startup = FeedbackService::flushPending();
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        auto submit = FeedbackService::submit("新的一条反馈", FeedbackKind::typo, "1.1", "stage_01");
        // The new report reaches the server while the flush is stalled, but submit does not finish
        // while the flush runs.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.count(kPath) == 2; }));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QVERIFY(!submit.isReady());
        svc.releaseStalled(FakeReply::json(200, "{}"));

        QCOMPARE(runTask(std::move(startup)), 1);
        QCOMPARE(runTask(std::move(submit)), (FeedbackResult{true, "已收到！"}));
        // The queued entry was posted first, so it comes first; both are gone from the queue at
        // the end.
        QCOMPARE(detailsSent(svc.requestsTo(kPath)), (QStringList{"queued", "新的一条反馈"}));
        QCOMPARE(queue(p), QStringList());
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestFeedbackService)
#include "tst_feedback_service.moc"
