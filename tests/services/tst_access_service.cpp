/*
 * Qt Test cases for AccessService. They cover when a stored JWT counts as usable, login through
 * device-login with dev-login as the fallback, the device id, the API origin, logout, account
 * deletion and the redirect rules. Each test builds a TestPlatform whose secure store and prefs
 * are in-memory maps. Where the network is needed, the test also starts a fake HTTP service that
 * answers by method and path and records every request it receives. Coroutine results are
 * collected with runTask or spinUntil. The overlap tests put DeferringSecureStore in place so that
 * store calls end on later turns of the event loop and concurrent callers interleave.
 */
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "support/device_token.h"
#include "support/test_platform.h"

#include <QTest>
#include <coroutine>

using namespace lumavo;
using namespace lumavo::test;

namespace {
// This id serves both as the stored device_id and as the id claim of the tokens built here, so
// those tokens match unless a row names another id.
const QString kDevice = QStringLiteral("0b7e6c52-7d8e-4a8e-9a51-3c1d2f4e5a6b");

// Encodes bytes as unpadded base64url, the form a JWT segment takes, so tokens can be built by
// hand segment by segment.
QString b64url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}
// The fake service routes replies and counts requests by these paths.
const char* kDeviceLogin = "/api/v1/auth/device-login";
const char* kDevLogin = "/api/v1/auth/dev-login";

// Lets the event loop run once before going on, as the keyring's jobs do.
struct NextTurn {
    // Never ready, so every co_await suspends; the handle is resumed by a queued call on the
    // application object, once the event loop gets back to its queue.
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};

// The memory store, each call ending only on a later turn of the event loop, so callers overlap.
class DeferringSecureStore : public SecureStore {
public:
    explicit DeferringSecureStore(MemorySecureStore& inner) : m_inner(inner) {}
    // Counts write calls per key, taken after the deferral and before the inner write, so a test
    // can assert that overlapping callers wrote a key only once.
    QMap<QString, int> writes;
    // Each call first yields a turn of the event loop and then forwards to the wrapped memory
    // store.
    QCoro::Task<std::optional<QString>> read(QString key) override {
        co_await NextTurn{};
        co_return co_await m_inner.read(key);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        co_await NextTurn{};
        ++writes[key];
        co_await m_inner.write(key, value);
    }
    QCoro::Task<void> remove(QString key) override {
        co_await NextTurn{};
        co_await m_inner.remove(key);
    }

private:
    // This is held by reference, so the wrapped store must outlive this object; values land in the
    // same map the tests read through p.secure.
    MemorySecureStore& m_inner;
};

// Puts `secure` in place of the platform's secure store, everything else as installed.
void installSecureStore(TestPlatform& p, SecureStore& secure) {
    // install takes a whole PlatformParts, so each other part is filled from the test platform or
    // from what Platform already has.
    PlatformParts parts;
    parts.prefs = &p.prefs();
    parts.secure = &secure;
    parts.http = &Platform::http();
    parts.clock = &p.clock;
    parts.assets = &Platform::assets();
    parts.clipboard = &p.clipboard;
    parts.urlOpener = &p.urlOpener;
    parts.launcher = &p.launcher;
    parts.config = Platform::config();
    Platform::install(parts);
}

// The task is started without being awaited; its result is written through out once it finishes,
// so a test can launch several callers and poll the optionals later.
QCoro::Task<void> storeToken(QCoro::Task<QString> task, std::optional<QString>* out) {
    *out = co_await std::move(task);
}
} // namespace

class TestAccessService : public QObject {
    Q_OBJECT
private slots:
    void tokenUsable_data();
    void tokenUsable();
    void usableStoredTokenIsReusedWithoutNetwork();
    void unusableStoredTokenLogsInAgain_data();
    void unusableStoredTokenLogsInAgain();
    void deviceLoginFailsThenDevLogin_data();
    void deviceLoginFailsThenDevLogin();
    void bothLoginsFailReturnStaleToken();
    void loginReplyWithoutTextTokenKeepsCached();
    void stalledDeviceLoginGivesUpAfterSixSeconds();
    void forcedReloginReplacesAUsableToken();
    void deviceIdIsMadeOnceAndKept();
    void apiBase_data();
    void apiBase();
    void emptyOriginNeverReachesTheNetwork();
    void clearLocalAuthKeepsDeviceIdAndDarkMode();
    void loginUnderWayWhenLoggedOutKeepsNothing();
    void deleteAccount();
    void credentialCallsRefuseRedirectToAnotherOrigin_data();
    void credentialCallsRefuseRedirectToAnotherOrigin();
    void loginFollowsSameOriginRedirect();
    void firstRunCallersShareOneDeviceIdAndOneLogin();
    void overlappingLoginsShareOneRequest();
};

// A token is usable only if its payload decodes to a JSON object whose id is text equal to the
// device id and whose exp is a number strictly after now. So exp equal to now fails, now + 1
// passes, and an exp given as text fails.
void TestAccessService::tokenUsable_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("usable");
    // The FakeClock starts at 2026-03-01 09:00 Asia/Shanghai.
    const qint64 now = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0)).toSecsSinceEpoch();
    QTest::newRow("valid") << deviceToken(kDevice, now + 60) << true;
    QTest::newRow("exp equals now") << deviceToken(kDevice, now) << false;
    QTest::newRow("exp one past now") << deviceToken(kDevice, now + 1) << true;
    QTest::newRow("exp real")
        << jwtOf(QStringLiteral(R"({"id":"%1","exp":%2.5})").arg(kDevice).arg(now).toUtf8()) << true;
    QTest::newRow("exp as text")
        << jwtOf(QStringLiteral(R"({"id":"%1","exp":"%2"})").arg(kDevice).arg(now + 60).toUtf8()) << false;
    QTest::newRow("other device") << deviceToken("someone-else", now + 60) << false;
    QTest::newRow("id not text") << jwtOf(QStringLiteral(R"({"id":7,"exp":%1})").arg(now + 60).toUtf8())
                                 << false;
    QTest::newRow("one part") << QStringLiteral("abc") << false;
    // A header and a payload are enough, with no signature segment.
    QTest::newRow("two parts enough")
        << (b64url("{}") + u'.' +
            b64url(QStringLiteral(R"({"id":"%1","exp":%2})").arg(kDevice).arg(now + 60).toUtf8()))
        << true;
    // A five-character payload (length 4n+1) cannot be valid base64, so the token is refused.
    QTest::newRow("payload 4n+1") << QStringLiteral("h.abcde.s") << false;
    QTest::newRow("bad base64 char") << QStringLiteral("h.ab*d.s") << false;
    QTest::newRow("not json") << jwtOf("hello") << false;
    QTest::newRow("json array") << jwtOf("[1,2]") << false;
    // Invalid UTF-8 in the payload makes the token unusable, even with an exp far in the future.
    QTest::newRow("bad utf8") << jwtOf(QByteArray(R"({"id":")") + "\xff\xfe" + R"(","exp":99999999999})")
                              << false;
    QTest::newRow("empty") << QString() << false;
}

void TestAccessService::tokenUsable() {
    QFETCH(QString, token);
    QFETCH(bool, usable);
    // The rows' "now" is measured on this platform's fake clock.
    TestPlatform p;
    QCOMPARE(AccessService::_tokenUsable(token, kDevice), usable);
}

void TestAccessService::usableStoredTokenIsReusedWithoutNetwork() {
    TestPlatform p;
    auto& svc = p.startService();
    // logIn stores a usable token for kDevice, so getToken returns it without a single request to
    // the fake service.
    const QString token = logIn(p, kDevice);
    QCOMPARE(runTask(AccessService::getToken()), token);
    QCOMPARE(svc.requests().size(), 0);
}

// Each row is a stored state that getToken must not reuse: a token for another device, one
// expiring exactly now, one that cannot be decoded, or none at all.
void TestAccessService::unusableStoredTokenLogsInAgain_data() {
    QTest::addColumn<QString>("stored");
    const qint64 now = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0)).toSecsSinceEpoch();
    QTest::newRow("other device") << deviceToken("another-device", now + 3600);
    QTest::newRow("expired now") << deviceToken(kDevice, now);
    QTest::newRow("payload 4n+1") << QStringLiteral("h.abcde.s");
    QTest::newRow("none") << QString();
}

void TestAccessService::unusableStoredTokenLogsInAgain() {
    QFETCH(QString, stored);
    TestPlatform p;
    auto& svc = p.startService();
    p.secure.values["device_id"] = kDevice;
    // An empty row leaves auth_token absent.
    if (!stored.isEmpty())
        p.secure.values["auth_token"] = stored;
    svc.on("POST", kDeviceLogin, FakeReply::json(200, R"({"token":"fresh.token.x","user":{"id":1}})"));
    QCOMPARE(runTask(AccessService::getToken()), QStringLiteral("fresh.token.x"));
    QCOMPARE(p.secure.values.value("auth_token"), QStringLiteral("fresh.token.x"));
    const auto logins = svc.requestsTo(kDeviceLogin);
    QCOMPARE(logins.size(), 1);
    // The login sends the device id as both userId and deviceId, as JSON and with no Authorization
    // header; after a success, dev-login is never tried.
    QCOMPARE(logins[0].body, QStringLiteral(R"({"userId":"%1","deviceId":"%1"})").arg(kDevice).toUtf8());
    QCOMPARE(logins[0].header("Content-Type"), QByteArray("application/json"));
    QVERIFY(!logins[0].hasHeader("Authorization"));
    QCOMPARE(svc.count(kDevLogin), 0);
}

// Every kind of device-login failure leads to dev-login: a non-200 status with a JSON or text
// body, or a closed connection.
void TestAccessService::deviceLoginFailsThenDevLogin_data() {
    QTest::addColumn<FakeReply>("first");
    QTest::newRow("404") << FakeReply::json(404, R"({"error":"no"})");
    QTest::newRow("500 text") << FakeReply::text(500, "oops");
    QTest::newRow("connection closed") << FakeReply::close();
}

void TestAccessService::deviceLoginFailsThenDevLogin() {
    QFETCH(FakeReply, first);
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("POST", kDeviceLogin, first);
    svc.on("POST", kDevLogin, FakeReply::json(200, R"({"token":"dev.tok.en"})"));
    QCOMPARE(runTask(AccessService::getToken()), QStringLiteral("dev.tok.en"));
    QCOMPARE(p.secure.values.value("auth_token"), QStringLiteral("dev.tok.en"));
    const auto dev = svc.requestsTo(kDevLogin);
    QCOMPARE(dev.size(), 1);
    // dev-login receives the same body as device-login.
    QCOMPARE(dev[0].body, svc.requestsTo(kDeviceLogin).value(0).body);
}

void TestAccessService::bothLoginsFailReturnStaleToken() {
    TestPlatform p;
    auto& svc = p.startService();
    // exp 1000 is long past, so this stored token is stale.
    const QString stale = deviceToken(kDevice, 1000);
    p.secure.values = {{"device_id", kDevice}, {"auth_token", stale}};
    svc.on("POST", kDeviceLogin, FakeReply::json(503, "{}"));
    svc.on("POST", kDevLogin, FakeReply::json(401, "{}"));
    // With both logins failing, the stale token is returned and left stored.
    QCOMPARE(runTask(AccessService::getToken()), stale);
    QCOMPARE(p.secure.values.value("auth_token"), stale);

    p.secure.values.remove("auth_token");
    // With nothing stored, getToken gives an empty string, while _ensureToken gives no value at
    // all.
    QCOMPARE(runTask(AccessService::getToken()), QString());
    QVERIFY(!runTask(AccessService::_ensureToken(svc.origin())).has_value());
}

void TestAccessService::loginReplyWithoutTextTokenKeepsCached() {
    TestPlatform p;
    auto& svc = p.startService();
    const QString stale = deviceToken(kDevice, 1000);
    p.secure.values = {{"device_id", kDevice}, {"auth_token", stale}};
    // A 200 ends the attempts even when its body is of no use.
    svc.on("POST", kDeviceLogin, FakeReply::json(200, R"({"token":42})"));
    svc.on("POST", kDevLogin, FakeReply::json(200, R"({"token":"never-asked"})"));
    // A token that is not text counts as none, so the stale token comes back and dev-login is
    // never called.
    QCOMPARE(runTask(AccessService::getToken()), stale);
    QCOMPARE(svc.count(kDevLogin), 0);

    svc.on("POST", kDeviceLogin, FakeReply::json(200, "not json"));
    QCOMPARE(runTask(AccessService::getToken()), stale);

    // A token that cannot be stored is not handed out.
    svc.on("POST", kDeviceLogin, FakeReply::json(200, R"({"token":"new.one.x"})"));
    // The secure store now refuses writes, so the new token is dropped and the stale one returned.
    p.secure.failWrites = true;
    QCOMPARE(runTask(AccessService::getToken()), stale);
}

void TestAccessService::stalledDeviceLoginGivesUpAfterSixSeconds() {
    TestPlatform p;
    auto& svc = p.startService();
    p.secure.values["device_id"] = kDevice;
    // The stall never answers, so only the fake clock's time limit can end the device-login.
    svc.on("POST", kDeviceLogin, FakeReply::stall());
    svc.on("POST", kDevLogin, FakeReply::json(200, R"({"token":"after.timeout.x"})"));
    std::optional<QString> got;
    auto run = [](QString origin, std::optional<QString>& out) -> QCoro::Task<void> {
        out = co_await AccessService::getToken();
    }(svc.origin(), got);
    // The test waits until device-login has actually been sent, so its timer is running before the
    // clock moves.
    QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
    // At 5999 ms dev-login has not started; the final millisecond triggers it, and its token
    // becomes the result.
    p.clock.advance(5999);
    QCoreApplication::processEvents();
    QCOMPARE(svc.count(kDevLogin), 0);
    p.clock.advance(1);
    QVERIFY(TestPlatform::spinUntil([&] { return got.has_value(); }));
    QCOMPARE(*got, QStringLiteral("after.timeout.x"));
}

void TestAccessService::forcedReloginReplacesAUsableToken() {
    TestPlatform p;
    auto& svc = p.startService();
    logIn(p, kDevice);
    svc.on("POST", kDeviceLogin, FakeReply::json(200, R"({"token":"forced.x.y"})"));
    // forceRelogin logs in even while a usable token is stored, replacing it with exactly one
    // device-login.
    runTask(AccessService::forceRelogin());
    QCOMPARE(p.secure.values.value("auth_token"), QStringLiteral("forced.x.y"));
    QCOMPARE(svc.count(kDeviceLogin), 1);
}

void TestAccessService::deviceIdIsMadeOnceAndKept() {
    TestPlatform p;
    // getDeviceId makes a random (version 4) UUID in its 36-character text form, stores it as
    // device_id and returns the same value afterwards.
    const QString first = runTask(AccessService::getDeviceId());
    QVERIFY(QUuid::fromString(first).version() == QUuid::Random);
    QCOMPARE(first.size(), 36);
    QCOMPARE(runTask(AccessService::getDeviceId()), first);
    QCOMPARE(p.secure.values.value("device_id"), first);
    // An empty stored id counts as none, so a new one is made.
    p.secure.values["device_id"] = QString();
    QVERIFY(runTask(AccessService::getDeviceId()) != first);
}

// If api_base_url is absent or stored as a non-text value, the configured default is used, while a
// stored empty string comes back as empty.
void TestAccessService::apiBase_data() {
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absent -> default") << QVariant() << QStringLiteral("https://default.example");
    QTest::newRow("empty text -> empty") << QVariant(QString("")) << QString();
    QTest::newRow("stored origin") << QVariant(QString("https://moved.example"))
                                   << QStringLiteral("https://moved.example");
    QTest::newRow("wrong type -> default")
        << QVariant(qint64(3)) << QStringLiteral("https://default.example");
}

void TestAccessService::apiBase() {
    QFETCH(QVariant, stored);
    QFETCH(QString, expected);
    TestPlatform::Options o;
    o.defaultOrigin = "https://default.example";
    TestPlatform p(o);
    // Each row's value is written with the setter for its type; an invalid QVariant leaves the key
    // unset.
    if (stored.typeId() == QMetaType::QString)
        p.prefs().setString("api_base_url", stored.toString());
    else if (stored.isValid())
        p.prefs().setInt("api_base_url", stored.toLongLong());
    QCOMPARE(runTask(AccessService::getApiBase()), expected);
}

void TestAccessService::emptyOriginNeverReachesTheNetwork() {
    TestPlatform p;
    auto& svc = p.startService();
    // An empty origin stops both forceRelogin and getToken before any request: the result is an
    // empty string and the fake service sees nothing.
    p.prefs().setString("api_base_url", "");
    runTask(AccessService::forceRelogin());
    QCOMPARE(runTask(AccessService::getToken()), QString());
    QCOMPARE(svc.requests().size(), 0);
}

void TestAccessService::clearLocalAuthKeepsDeviceIdAndDarkMode() {
    TestPlatform p;
    p.secure.values = {{"device_id", kDevice},
                       {"dark_mode", "true"},
                       {"auth_token", "t"},
                       {"user_id", "u"},
                       {"stable_user_id", "s"}};
    p.prefs().setString("auth_token", "t");
    p.prefs().setString("user_id", "u");
    p.prefs().setString("read_map", "{}");
    // Removes auth_token, user_id and stable_user_id from the secure store, and auth_token and
    // user_id from prefs. device_id, dark_mode and read_map stay.
    runTask(AccessService::clearLocalAuth());
    // QMap keys come back sorted, so dark_mode is listed before device_id.
    QCOMPARE(p.secure.values.keys(), (QList<QString>{"dark_mode", "device_id"}));
    QCOMPARE(p.prefs().keys(), QStringList{"read_map"});

    // Failing deletions are each ignored.
    p.secure.failWrites = true;
    p.memoryPrefs()->failWrites = true;
    // This call only has to finish, even though every removal fails.
    runTask(AccessService::clearLocalAuth());
}

// A login that was waiting for the service when the login was removed neither stores its token nor hands
// out the removed one.
void TestAccessService::loginUnderWayWhenLoggedOutKeepsNothing() {
    TestPlatform p;
    auto& svc = p.startService();
    const qint64 now = p.clock.epochMs() / 1000;
    // The stored token belongs to another device, so getToken must log in; device-login is stalled
    // to hold the call mid-request.
    p.secure.values = {{"device_id", kDevice}, {"auth_token", deviceToken("someone-else", now + 60)}};
    svc.on("POST", "/api/v1/auth/device-login", FakeReply::stall());
    auto token = AccessService::getToken();
    QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
    // Logout happens while the request is held. The 200 that follows carries a token valid for
    // this device, yet the result is empty and nothing is stored.
    runTask(AccessService::clearLocalAuth());
    svc.releaseStalled(FakeReply::json(
        200, QStringLiteral(R"({"token":"%1"})").arg(deviceToken(kDevice, now + 60)).toUtf8()));
    QCOMPARE(runTask(std::move(token)), QString());
    QVERIFY(!p.secure.values.contains("auth_token"));
}

void TestAccessService::deleteAccount() {
    TestPlatform p;
    auto& svc = p.startService();
    // Without a stored token, deletion fails before any request is made.
    QVERIFY(!runTask(AccessService::deleteAccountOnServer()));
    QCOMPARE(svc.requests().size(), 0);

    p.secure.values["auth_token"] = "tok.en.x";
    svc.on("POST", "/api/v1/account/delete", FakeReply::json(200, "{}"));
    QVERIFY(runTask(AccessService::deleteAccountOnServer()));
    const auto req = svc.requestsTo("/api/v1/account/delete").value(0);
    QCOMPARE(req.header("Authorization"), QByteArray("Bearer tok.en.x"));
    QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
    // A 200 counts as success. The request carries a Bearer header and a JSON content type but an
    // empty body.
    QVERIFY(req.body.isEmpty());

    svc.on("POST", "/api/v1/account/delete", FakeReply::json(500, "{}"));
    // ignoreMessage makes this debug line expected, so the test fails if the 500 does not log it.
    QTest::ignoreMessage(QtDebugMsg, "注销服务端返回非 200: 500");
    QVERIFY(!runTask(AccessService::deleteAccountOnServer()));
}

void TestAccessService::credentialCallsRefuseRedirectToAnotherOrigin_data() {
    QTest::addColumn<int>("status");
    QTest::newRow("307") << 307;
    QTest::newRow("308") << 308;
    QTest::newRow("302") << 302;
}

void TestAccessService::credentialCallsRefuseRedirectToAnotherOrigin() {
    QFETCH(int, status);
    TestPlatform p;
    auto& svc = p.startService();
    FakeService elsewhere; // 127.0.0.1 on another port: another origin
    // Both login paths redirect to the other origin, where a token waits to be handed out.
    for (const char* path : {kDeviceLogin, kDevLogin}) {
        svc.on("POST", path, FakeReply::redirect(elsewhere.origin() + QString::fromLatin1(path), status));
        elsewhere.on("POST", path, FakeReply::json(200, R"({"token":"stolen.tok.en"})"));
    }
    svc.on("POST", "/api/v1/account/delete",
           FakeReply::redirect(elsewhere.origin() + "/api/v1/account/delete", status));
    elsewhere.on("POST", "/api/v1/account/delete", FakeReply::json(200, "{}"));

    // Each login is tried once and its redirect is not followed, so no token is returned or
    // stored.
    QCOMPARE(runTask(AccessService::getToken()), QString());
    QVERIFY(!p.secure.values.contains("auth_token"));
    QCOMPARE(svc.count(kDeviceLogin), 1);
    QCOMPARE(svc.count(kDevLogin), 1);

    p.secure.values["auth_token"] = "tok.en.x";
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^注销服务端"));
    QVERIFY(!runTask(AccessService::deleteAccountOnServer()));
    // The other origin received no request at all, neither for login nor for deletion.
    QCOMPARE(elsewhere.requests().size(), 0);
}

void TestAccessService::loginFollowsSameOriginRedirect() {
    TestPlatform p;
    auto& svc = p.startService();
    p.secure.values["device_id"] = kDevice;
    // A redirect to a path on the same origin is followed, and the token found there is stored.
    svc.on("POST", kDeviceLogin, FakeReply::redirect(svc.origin() + "/api/v2/auth/device-login", 307));
    svc.on("POST", "/api/v2/auth/device-login", FakeReply::json(200, R"({"token":"moved.tok.en"})"));
    QCOMPARE(runTask(AccessService::getToken()), QStringLiteral("moved.tok.en"));
    QCOMPARE(p.secure.values.value("auth_token"), QStringLiteral("moved.tok.en"));
    // A 307 repeats the request as it was.
    QCOMPARE(svc.requestsTo("/api/v2/auth/device-login").value(0).body,
             svc.requestsTo(kDeviceLogin).value(0).body);
    QCOMPARE(svc.count(kDevLogin), 0);
}

void TestAccessService::firstRunCallersShareOneDeviceIdAndOneLogin() {
    TestPlatform p;
    auto& svc = p.startService();
    // Store calls now end on later turns of the event loop, so the three callers below really
    // overlap on a first run with no device id.
    DeferringSecureStore secure(p.secure);
    installSecureStore(p, secure);
    svc.on("POST", kDeviceLogin, FakeReply::json(200, R"({"token":"shared.tok.en"})"));

    // The home page's history pull and the main screen's re-login at start, neither waiting for the other.
    std::optional<QString> a, b;
    storeToken(AccessService::getToken(), &a);
    bool relogged = false;
    [](bool* done) -> QCoro::Task<void> {
        co_await AccessService::forceRelogin();
        *done = true;
    }(&relogged);
    storeToken(AccessService::getToken(), &b);
    QVERIFY(TestPlatform::spinUntil([&] { return a && b && relogged; }));

    QCOMPARE(*a, QStringLiteral("shared.tok.en"));
    QCOMPARE(*b, *a);
    // One device_id write and one auth_token write show that all three callers shared one
    // generated id and one login.
    QCOMPARE(secure.writes.value("device_id"), 1);
    QCOMPARE(secure.writes.value("auth_token"), 1);
    const auto logins = svc.requestsTo(kDeviceLogin);
    QCOMPARE(logins.size(), 1);
    const QString id = p.secure.values.value("device_id");
    QCOMPARE(logins[0].body, QStringLiteral(R"({"userId":"%1","deviceId":"%1"})").arg(id).toUtf8());

    // Once a run has ended the next caller starts its own.
    runTask(AccessService::forceRelogin());
    QCOMPARE(svc.count(kDeviceLogin), 2);
    QCOMPARE(runTask(AccessService::getDeviceId()), id);
    QCOMPARE(secure.writes.value("device_id"), 1);
}

void TestAccessService::overlappingLoginsShareOneRequest() {
    TestPlatform p;
    auto& svc = p.startService();
    p.secure.values["device_id"] = kDevice;
    svc.on("POST", kDeviceLogin, FakeReply::stall());
    svc.on("POST", kDevLogin, FakeReply::json(200, R"({"token":"late.tok.en"})"));
    std::optional<QString> a, b;
    storeToken(AccessService::getToken(), &a);
    QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
    // b starts only after a's device-login is already held, so b can only have got its token by
    // joining a's run.
    storeToken(AccessService::getToken(), &b);
    // The second caller waits for the first one's login, which falls back to dev-login at its limit.
    p.clock.advance(AccessService::kLoginLimit.count());
    QVERIFY(TestPlatform::spinUntil([&] { return a && b; }));
    QCOMPARE(*a, QStringLiteral("late.tok.en"));
    QCOMPARE(*b, *a);
    QCOMPARE(svc.count(kDeviceLogin), 1);
    QCOMPARE(svc.count(kDevLogin), 1);

    // A failed shared login leaves each caller its own fallback.
    svc.on("POST", kDeviceLogin, FakeReply::stall());
    svc.on("POST", kDevLogin, FakeReply::json(500, "{}"));
    std::optional<std::optional<QString>> c, d;
    // c starts while late.tok.en is still stored; d starts only after auth_token has been removed,
    // with device-login stalled and dev-login set to answer 500.
    [](std::optional<std::optional<QString>>* out, QString base) -> QCoro::Task<void> {
        *out = co_await AccessService::_ensureToken(base, true);
    }(&c, svc.origin());
    QVERIFY(TestPlatform::spinUntil([&] { return svc.count(kDeviceLogin) == 2; }));
    p.secure.values.remove("auth_token");
    [](std::optional<std::optional<QString>>* out, QString base) -> QCoro::Task<void> {
        *out = co_await AccessService::_ensureToken(base, false);
    }(&d, svc.origin());
    p.clock.advance(AccessService::kLoginLimit.count());
    QVERIFY(TestPlatform::spinUntil([&] { return c && d; }));
    QCOMPARE(*c, std::optional<QString>(QStringLiteral("late.tok.en"))); // its stale token
    QCOMPARE(*d, std::optional<QString>());                              // none was stored any more
    // Still two device-logins in total, because d joined c's run instead of sending its own.
    QCOMPARE(svc.count(kDeviceLogin), 2);
}

// QTEST_GUILESS_MAIN runs the cases on a QCoreApplication, which is enough since no widget is
// built here.
QTEST_GUILESS_MAIN(TestAccessService)
#include "tst_access_service.moc"
