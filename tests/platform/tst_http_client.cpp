/*
 * Checks how Platform::http().send turns ApiRequest values into calls against the fake service
 * that TestPlatform starts, and how it sorts the outcome into an answered status or a failure.
 * Each test builds a fresh TestPlatform, registers canned replies with on(), drives the send to
 * completion with runTask, then inspects both the HttpResponse and the requests the fake recorded.
 * The stall test moves the platform clock by hand, so its limit is measured on that clock and not
 * on wall time.
 */
#include "core/json.h"
#include "platform/platform.h"
#include "services/api_request.h"
#include "support/test_platform.h"

#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

class TestHttpClient : public QObject {
    Q_OBJECT
private slots:
    void jsonBodyKeepsMemberOrderAndHeaders();
    void statusesAreAnswers_data();
    void statusesAreAnswers();
    void limitEndsAStalledCall();
    void cutOffBodyIsAFailure();
    void closedConnectionIsAFailure();
    void noHostFailsAtOnce();
    void tokenCallsFollowOnlySameOriginRedirects();
};

// A request carrying a token must refuse a redirect to another origin and keep its Authorization
// header on a same-origin redirect. A request without a token follows the cross-origin redirect.
void TestHttpClient::tokenCallsFollowOnlySameOriginRedirects() {
    TestPlatform p;
    auto& svc = p.startService();
    FakeService other;
    other.on("GET", "/elsewhere", FakeReply::json(200, R"({"stolen":true})"));
    svc.on("GET", "/here", FakeReply::json(200, R"({"ok":1})"));
    svc.on("GET", "/moved-away", FakeReply::redirect(other.origin() + "/elsewhere"));
    svc.on("GET", "/moved-near", FakeReply::redirect(svc.origin() + "/here"));
    const auto limit = std::chrono::milliseconds(5000);

    const HttpResponse away =
        runTask(Platform::http().send(ApiRequest::get(svc.origin() + "/moved-away", "secret", limit)));
    QVERIFY(!away.isOk());
    // Zero requests at the other service shows the redirect was refused before anything was sent
    // there, so the token never left the origin.
    QCOMPARE(other.requests().size(), 0);

    const HttpResponse near =
        runTask(Platform::http().send(ApiRequest::get(svc.origin() + "/moved-near", "secret", limit)));
    QVERIFY(near.isOk());
    QCOMPARE(svc.requestsTo("/here").value(0).header("Authorization"), QByteArray("Bearer secret"));

    // Without a token a redirect to another origin is fine.
    const HttpResponse open =
        runTask(Platform::http().send(ApiRequest::get(svc.origin() + "/moved-away", {}, limit)));
    QVERIFY(open.isOk());
    // The other service's count is cumulative; the first attempt left it at 0, so 1 means only
    // this tokenless call reached it.
    QCOMPARE(other.requests().size(), 1);
}

// Members come out in insertion order (zeta, alpha, mid), not sorted; 1.0 stays "1.0" and the
// non-ASCII character is written as is. A null QString token sends no Authorization header.
void TestHttpClient::jsonBodyKeepsMemberOrderAndHeaders() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("POST", "/echo", FakeReply::json(200, R"({"ok":true})"));
    Json body = Json::object();
    body["zeta"] = "末";
    body["alpha"] = 1;
    body["mid"] = 1.0;
    const HttpResponse r = runTask(Platform::http().send(
        ApiRequest::post(svc.origin() + "/echo", body, "tok", std::chrono::milliseconds(5000))));
    QVERIFY(r.isOk());
    QCOMPARE(r.body, QByteArray(R"({"ok":true})"));
    const auto req = svc.requestsTo("/echo").value(0);
    QCOMPARE(req.body, QByteArray(R"({"zeta":"末","alpha":1,"mid":1.0})"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer tok"));

    runTask(
        Platform::http().send(ApiRequest::get(svc.origin() + "/echo", QString(), std::chrono::seconds(5))));
    QVERIFY(!svc.requests().last().hasHeader("Authorization"));
}

// Every row, 201 included, is expected to be answered and yet not isOk().
void TestHttpClient::statusesAreAnswers_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("404") << 404;
    QTest::newRow("401") << 401;
    QTest::newRow("500") << 500;
    QTest::newRow("503") << 503;
    QTest::newRow("201") << 201;
}

// A non-OK status still counts as an answer: status and body are kept, and failure is not set.
void TestHttpClient::statusesAreAnswers() {
    QFETCH(int, status);
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/s", FakeReply::text(status, "plain words"));
    const HttpResponse r =
        runTask(Platform::http().send(ApiRequest::get(svc.origin() + "/s", {}, std::chrono::seconds(5))));
    QVERIFY(r.answered());
    QCOMPARE(r.status, status);
    QVERIFY(!r.isOk());
    QCOMPARE(r.body, QByteArray("plain words"));
}

void TestHttpClient::limitEndsAStalledCall() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/slow", FakeReply::stall());
    bool done = false;
    HttpResponse result;
    // The coroutine lambda captures nothing and takes url, out and flag as parameters, because
    // parameters are stored in the coroutine frame while a capturing lambda could be gone before
    // the coroutine resumes.
    auto task = [](std::chrono::milliseconds limit, QString url, HttpResponse& out,
                   bool& flag) -> QCoro::Task<void> {
        out = co_await Platform::http().send(ApiRequest::get(url, {}, limit));
        flag = true;
    }(std::chrono::milliseconds(6000), svc.origin() + "/slow", result, done);
    // Waiting until the fake holds the request means the clock is advanced only after the call is
    // in flight, so the 6000 ms limit counts from a known point.
    QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
    p.clock.advance(5999);
    // Lets any timer that is due at 5999 ms fire; none should be due, so the call must still run.
    QCoreApplication::processEvents();
    QVERIFY(!done);
    // At 6000 ms the limit is reached exactly, and the call ends as TimedOut without an answer.
    p.clock.advance(1);
    QVERIFY(TestPlatform::spinUntil([&] { return done; }));
    QCOMPARE(result.failure, HttpResponse::Failure::TimedOut);
    QVERIFY(!result.answered());
}

// A body cut off mid-way (here half a JSON string) is a network failure, not a short answer.
void TestHttpClient::cutOffBodyIsAFailure() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/cut", FakeReply::cutOff(R"({"token":"abc)"));
    const HttpResponse r =
        runTask(Platform::http().send(ApiRequest::get(svc.origin() + "/cut", {}, std::chrono::seconds(5))));
    QCOMPARE(r.failure, HttpResponse::Failure::Network);
    QVERIFY(!r.isOk());
}

void TestHttpClient::closedConnectionIsAFailure() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/close", FakeReply::close());
    const HttpResponse r =
        runTask(Platform::http().send(ApiRequest::get(svc.origin() + "/close", {}, std::chrono::seconds(5))));
    QCOMPARE(r.failure, HttpResponse::Failure::Network);
}

// A URL without a host fails as Network without any service being started.
void TestHttpClient::noHostFailsAtOnce() {
    TestPlatform p;
    const HttpResponse r =
        runTask(Platform::http().send(ApiRequest::get("/api/v1/x", {}, std::chrono::seconds(5))));
    QCOMPARE(r.failure, HttpResponse::Failure::Network);
}

QTEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
