/*
 * Exercises UpdateService through the test platform and a fake HTTP service. It checks when an
 * update check is due, what the check request carries, how each reply shape maps to an UpdateInfo
 * and to the stored update gate, which offered server origins get stored, and how download
 * addresses are made absolute. Most cases call startChecking so the fake service answers and our
 * version code is 146. They may seed a gate with storeGate, register a canned reply for kCheck,
 * then drive the coroutine to completion with runTask. State lives in preferences, the secure
 * store and UpdateService's loaded gate, so every case that touches them builds its own
 * TestPlatform.
 */
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/update_service.h"
#include "support/test_platform.h"

#include <QTest>
#include <QUrlQuery>
#include <qcoro/qcorotask.h>
#include <qfloat16.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// The check path the fake service answers on; the count and request lookups must use the same
// text.
const QString kCheck = QStringLiteral("/api/v1/update/check");
// One hour in milliseconds, the unit of the clock's epochMs; frequency rows build ages from it, so
// 6 * 24 * kHour is six days.
constexpr qint64 kHour = 3600000;

// The fake service started and this build's own version code pinned to 146, as the cases are written.
FakeService& startChecking(TestPlatform& p) {
    auto& svc = p.startService();
    // A copy of the current config is changed and written back with setConfig, so settings not
    // touched here keep their values.
    AppConfig c = Platform::config();
    c.versionCode = 146;
    // The fake service is reached over plain http on loopback; the origins rows also rely on this
    // to accept a loopback http origin.
    c.loopbackHttpAllowed = true;
    p.setConfig(c);
    // The '+' must appear percent-encoded as %2B in the query that requestShape expects.
    p.secure.values.insert("device_id", "dev+1");
    return svc;
}

// Seeds a gate blocking until `code` plus its texts, then runs loadGate so blockedCode() reflects
// the stored values before the case starts; a code of 0 stands for no gate in the replies rows.
void storeGate(TestPlatform& p, qint64 code) {
    p.prefs().setInt("update_blocked_until_code", code);
    p.prefs().setString("update_blocked_version_name", "1.5.0");
    p.prefs().setString("update_blocked_download_url", "https://dl.example/old.zip");
    p.prefs().setString("update_blocked_release_notes", "old notes");
    runTask(UpdateService::loadGate());
}

} // namespace

class TestUpdateService : public QObject {
    Q_OBJECT
private slots:
    // Each row gives the stored frequency, the time since the last check, the force flag and
    // whether a check is due.
    void shouldCheck_data() {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<bool>("force");
        QTest::addColumn<bool>("due");
        // Weekly: six days since the last check is not due, eight days is.
        QTest::newRow("weekly, 6 days") << "weekly" << 6 * 24 * kHour << false << false;
        QTest::newRow("weekly, 8 days") << "weekly" << 8 * 24 * kHour << false << true;
        QTest::newRow("daily, 23 h") << "daily" << 23 * kHour << false << false;
        QTest::newRow("daily, 25 h") << "daily" << 25 * kHour << false << true;
        // An empty frequency leaves the preference unset; 23 hours not being due shows the daily
        // rule applies.
        QTest::newRow("missing is daily") << "" << 23 * kHour << false << false;
        // An unknown value also falls back to daily, so 25 hours is due.
        QTest::newRow("unknown is daily") << "hourly" << 25 * kHour << false << true;
        QTest::newRow("immediate") << "immediate" << qint64(1) << false << true;
        // Manual is never due by age, even after 400 days; only the forced row below makes it due.
        QTest::newRow("manual") << "manual" << 400 * 24 * kHour << false << false;
        QTest::newRow("manual, forced") << "manual" << qint64(1) << true << true;
        // A negative age puts the last check an hour in the future; the row expects a check rather
        // than waiting.
        QTest::newRow("last check in the future") << "weekly" << -kHour << false << true;
    }
    void shouldCheck() {
        QFETCH(QString, frequency);
        QFETCH(qint64, ago);
        QFETCH(bool, force);
        QFETCH(bool, due);
        TestPlatform p;
        if (!frequency.isEmpty())
            p.prefs().setString("update_frequency", frequency);
        // The stamp is now minus `ago`, so `ago` is exactly the elapsed time shouldCheck sees.
        p.prefs().setInt("update_last_check_ts", p.clock.epochMs() - ago);
        QCOMPARE(runTask(UpdateService::shouldCheck(force)), due);
    }

    void notDueOrOfflineMakesNoRequest() {
        TestPlatform p;
        // No service has been started yet, so even a forced check reports no update.
        QVERIFY(!runTask(UpdateService::checkForUpdate(true)).available); // no origin at all
        auto& svc = startChecking(p);
        svc.on("GET", kCheck, FakeReply::json(200, R"({"update_available":true})"));
        // Weekly with a check six days ago is not due, so the unforced call below must not reach
        // the fake, which would have offered an update.
        p.prefs().setString("update_frequency", "weekly");
        p.prefs().setInt("update_last_check_ts", p.clock.epochMs() - 6 * 24 * kHour);
        QVERIFY(!runTask(UpdateService::checkForUpdate()).available);
        QCOMPARE(svc.count(kCheck), 0);
    }

    void requestShape() {
        TestPlatform p;
        auto& svc = startChecking(p);
        svc.on("GET", kCheck, FakeReply::json(200, R"({"update_available":false})"));
        // A login token is present, yet the request is expected to carry no Authorization header.
        p.secure.values.insert("auth_token", "a.b.c");
        runTask(UpdateService::checkForUpdate(true));
        const auto reqs = svc.requestsTo(kCheck);
        QCOMPARE(reqs.size(), 1);
        // Parameter order and values are fixed: platform, the version code 146 set by
        // startChecking, then the encoded device id.
        QCOMPARE(reqs[0].query, QString("platform=windows&version_code=146&device_id=dev%2B1"));
        QVERIFY(!reqs[0].hasHeader("Authorization"));
        // A completed check stamps the last-check time with the clock's current value.
        QCOMPARE(p.prefs().getInt("update_last_check_ts"), std::optional(p.clock.epochMs()));
    }

    void replies_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        // Gate code seeded through storeGate before the check.
        QTest::addColumn<qint64>("pendingBefore");
        QTest::addColumn<bool>("available");
        // Expected gate afterwards, both in memory and in the preference; 0 means none.
        QTest::addColumn<qint64>("gateAfter");
        // Whether update_last_check_ts gets written.
        QTest::addColumn<bool>("checkStamped");
        // Forced, and version_code 150 is above our 146, so the gate becomes 150.
        QTest::newRow("forced, version code only")
            << 200 << QByteArray(R"({"update_available":true,"force":true,"latest":{"version_code":150,
                 "version_name":"1.5.0","download_url":"/dl/a.zip","release_notes":"new"}})")
            << qint64(0) << true << qint64(150) << true;
        // min_version_code 140 is not above 146, so no gate is set, and the seeded gate of 140,
        // already reached, is cleared to 0.
        QTest::newRow("forced, minimum not above ours clears a reached gate")
            << 200
            << QByteArray(R"({"update_available":true,"force":true,"latest":{"min_version_code":140}})")
            << qint64(140) << true << qint64(0) << true;
        // A gate of 150 is still above 146 and survives a reply that offers nothing.
        QTest::newRow("no longer offered keeps a pending gate")
            << 200 << QByteArray(R"({"update_available":false})") << qint64(150) << false << qint64(150)
            << true;
        // An unforced offer leaves the gate alone; its min_version_code 160 does not replace 150.
        QTest::newRow("offered, not forced, keeps a pending gate")
            << 200 << QByteArray(R"({"update_available":true,"latest":{"min_version_code":160}})")
            << qint64(150) << true << qint64(150) << true;
        // update_available must be a JSON boolean; the string "true" counts as no offer.
        QTest::newRow("available as text is no offer")
            << 200 << QByteArray(R"({"update_available":"true"})") << qint64(0) << false << qint64(0) << true;
        // From here a member of the wrong type spoils the whole reply: no offer and no gate,
        // though the check is still stamped.
        QTest::newRow("size as text")
            << 200 << QByteArray(R"({"update_available":true,"force":true,"latest":{"size_bytes":"12",
                 "version_code":150}})")
            << qint64(0) << false << qint64(0) << true;
        // 150.0 parses as a real number and is refused rather than truncated to 150.
        QTest::newRow("150.0 is a real, not a code")
            << 200 << QByteArray(R"({"update_available":true,"force":true,"latest":{"version_code":150.0}})")
            << qint64(0) << false << qint64(0) << true;
        // The largest unsigned 64-bit value does not fit a qint64, so the reply is refused.
        QTest::newRow("code past 64 bits")
            << 200
            << QByteArray(
                   R"({"update_available":true,"force":true,"latest":{"version_code":18446744073709551615}})")
            << qint64(0) << false << qint64(0) << true;
        QTest::newRow("latest not an object")
            << 200 << QByteArray(R"({"update_available":true,"latest":[1]})") << qint64(0) << false
            << qint64(0) << true;
        // A 200 with a non-JSON body still counts as a finished check and is stamped.
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << qint64(0) << false << qint64(0) << true;
        // The 500 row leaves no timestamp, so the next check is not held back by a server error.
        QTest::newRow("500") << 500 << QByteArray(R"({"update_available":true})") << qint64(0) << false
                             << qint64(0) << false;
    }
    void replies() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(qint64, pendingBefore);
        QFETCH(bool, available);
        QFETCH(qint64, gateAfter);
        QFETCH(bool, checkStamped);
        TestPlatform p;
        auto& svc = startChecking(p);
        storeGate(p, pendingBefore);
        svc.on("GET", kCheck, FakeReply::json(status, body));
        const UpdateInfo info = runTask(UpdateService::checkForUpdate(true));
        QCOMPARE(info.available, available);
        QCOMPARE(UpdateService::blockedCode(), gateAfter);
        // value_or(0) lets a missing key match an expected gate of 0.
        QCOMPARE(p.prefs().getInt("update_blocked_until_code").value_or(0), gateAfter);
        QCOMPARE(p.prefs().contains("update_last_check_ts"), checkStamped);
        // No version name leaks into an UpdateInfo that offers nothing.
        if (!available)
            QCOMPARE(info.versionName, std::nullopt);
    }

    void forcedOfferSetsTheGateFromTheReply() {
        TestPlatform p;
        auto& svc = startChecking(p);
        svc.on("GET", kCheck,
               FakeReply::json(200, R"({"update_available":true,"force":true,"latest":{"version_code":150,
                 "version_name":"1.5.0","download_url":"dl/a.zip","release_notes":"new","size_bytes":12,
                 "sha256":"AB"}})"));
        // Not forced, but with no stored last check the default frequency makes the check due.
        const UpdateInfo info = runTask(UpdateService::checkForUpdate());
        QVERIFY(info.available);
        QVERIFY(info.force);
        QCOMPARE(info.versionCode, std::optional<qint64>(150));
        // The relative "dl/a.zip" is joined to the fake service's origin with one slash.
        QCOMPARE(info.downloadUrl, std::optional(svc.origin() + "/dl/a.zip"));
        QCOMPARE(info.sizeBytes, std::optional<qint64>(12));
        QCOMPARE(info.sha256, std::optional<QString>("AB"));
        QCOMPARE(p.prefs().getString("update_blocked_version_name"), std::optional<QString>("1.5.0"));
        QCOMPARE(p.prefs().getString("update_blocked_download_url"),
                 std::optional(svc.origin() + "/dl/a.zip"));
        QCOMPARE(p.prefs().getString("update_blocked_release_notes"), std::optional<QString>("new"));
        // The gate is pending because 150 is above our 146.
        QVERIFY(UpdateService::gatePending());
        const UpdateInfo fromGate = UpdateService::gateInfo();
        QVERIFY(fromGate.force);
        QCOMPARE(fromGate.versionName, std::optional<QString>("1.5.0"));
        // The gate view is rebuilt from the stored texts, so it is forced and has the version
        // name, but the sha256 from the reply is not among them.
        QCOMPARE(fromGate.sha256, std::nullopt);
    }

    // A gate at 146 equals our version code, so it is reached; a reply offering nothing then sets
    // the code to 0 (the key stays) and removes the three text keys.
    void clearedGateRemovesItsTexts() {
        TestPlatform p;
        auto& svc = startChecking(p);
        storeGate(p, 146);
        svc.on("GET", kCheck, FakeReply::json(200, R"({"update_available":false})"));
        runTask(UpdateService::checkForUpdate(true));
        QCOMPARE(p.prefs().getInt("update_blocked_until_code"), std::optional<qint64>(0));
        QVERIFY(!p.prefs().contains("update_blocked_version_name"));
        QVERIFY(!p.prefs().contains("update_blocked_download_url"));
        QVERIFY(!p.prefs().contains("update_blocked_release_notes"));
        QCOMPARE(UpdateService::blockedVersionName(), QString());
    }

    void origins_data() {
        QTest::addColumn<QString>("offered");
        // Rows whose stored value is empty expect api_base_url to stay unset.
        QTest::addColumn<QString>("stored"); // empty: not taken
        // Trailing slashes are stripped before storing.
        QTest::newRow("https, trailing slashes") << "https://new.example//"
                                                 << "https://new.example";
        // A port and a path are kept as given.
        QTest::newRow("https with a path and port") << "https://new.example:8443/api"
                                                    << "https://new.example:8443/api";
        // The scheme matches regardless of case and is stored as offered.
        QTest::newRow("capital scheme") << "HTTPS://new.example"
                                        << "HTTPS://new.example";
        // From here to "empty", each row is refused: plain http off loopback, a user part, a
        // query, a fragment, an empty host, another scheme, text without a scheme, and an empty
        // string.
        QTest::newRow("plain http elsewhere") << "http://evil.example"
                                              << "";
        QTest::newRow("with a user") << "https://me@evil.example"
                                     << "";
        QTest::newRow("with a query") << "https://evil.example/?x=1"
                                      << "";
        QTest::newRow("with a fragment") << "https://evil.example/#x"
                                         << "";
        QTest::newRow("no host") << "https:///path"
                                 << "";
        QTest::newRow("another scheme") << "file:///etc"
                                        << "";
        QTest::newRow("not an address") << "new.example"
                                        << "";
        QTest::newRow("empty") << ""
                               << "";
        // Loopback http is taken here, with loopbackHttpAllowed set by startChecking.
        QTest::newRow("loopback http in tests") << "http://127.0.0.1:9"
                                                << "http://127.0.0.1:9";
    }
    void origins() {
        QFETCH(QString, offered);
        QFETCH(QString, stored);
        TestPlatform p;
        auto& svc = startChecking(p);
        // Built as Json so any offered text is escaped correctly in the reply body.
        Json reply = Json::object();
        reply["server_api_base"] = toStd(offered);
        reply["update_available"] = true;
        reply["latest"] = {{"download_url", "/a.zip"}};
        svc.on("GET", kCheck, FakeReply::json(200, dumpCompact(reply)));
        const UpdateInfo info = runTask(UpdateService::checkForUpdate(true));
        QCOMPARE(p.prefs().getString("api_base_url"),
                 stored.isEmpty() ? std::nullopt : std::optional(stored));
        // The address joins the origin that was taken, else ours.
        QCOMPARE(info.downloadUrl, std::optional((stored.isEmpty() ? svc.origin() : stored) + "/a.zip"));
    }

    // A reply spoilt by another member still moves the origin when its own "server_api_base" is good:
    // the origin is written before the rest is read. The reply itself counts as no update.
    void originOfASpoiltReplyIsTaken_data() {
        // JSON members written after the server_api_base member, without braces.
        QTest::addColumn<QByteArray>("rest"); // members after "server_api_base"
        QTest::addColumn<bool>("taken");
        QTest::newRow("size as text")
            << QByteArray(R"("update_available":true,"latest":{"size_bytes":"big"})") << true;
        QTest::newRow("latest not an object")
            << QByteArray(R"("update_available":true,"latest":[1])") << true;
        // A wrong-typed member spoils the reply even when no update is offered.
        QTest::newRow("name as number")
            << QByteArray(R"("update_available":false,"latest":{"version_name":3})") << true;
        // A numeric server_api_base is not an origin, so nothing is stored.
        QTest::newRow("origin as number") << QByteArray(R"("update_available":true)") << false;
    }
    void originOfASpoiltReplyIsTaken() {
        QFETCH(QByteArray, rest);
        QFETCH(bool, taken);
        TestPlatform p;
        auto& svc = startChecking(p);
        // Taken rows offer a trailing slash, which the stored value drops.
        const QByteArray origin = taken ? R"("https://new.example/")" : "7";
        // server_api_base comes first so every spoiling member is read after it.
        svc.on("GET", kCheck, FakeReply::json(200, R"({"server_api_base":)" + origin + "," + rest + "}"));
        QVERIFY(!runTask(UpdateService::checkForUpdate(true)).available);
        QCOMPARE(p.prefs().getString("api_base_url"),
                 taken ? std::optional<QString>("https://new.example") : std::nullopt);
    }

    void absoluteUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("result");
        // Base and path slashes meet as one slash.
        QTest::newRow("leading slash, base with slash") << "/dl/a.zip"
                                                        << "https://s.example/"
                                                        << "https://s.example/dl/a.zip";
        QTest::newRow("relative") << "dl/a.zip"
                                  << "https://s.example"
                                  << "https://s.example/dl/a.zip";
        // A path on the base is kept, and the relative name is added after it.
        QTest::newRow("base path kept") << "a.zip"
                                        << "https://s.example/api/"
                                        << "https://s.example/api/a.zip";
        // A leading double slash does not switch hosts; it becomes a path on the base's host.
        QTest::newRow("double slash stays on our host") << "//evil.example/a.zip"
                                                        << "https://s.example"
                                                        << "https://s.example/evil.example/a.zip";
        // Surrounding spaces are trimmed, and an absolute address replaces the base.
        QTest::newRow("absolute, trimmed") << "  https://cdn.example/a.zip "
                                           << "https://s.example"
                                           << "https://cdn.example/a.zip";
        // The scheme is recognised in any case and kept as written.
        QTest::newRow("absolute in capitals") << "HTTPS://cdn.example/a.zip"
                                              << "https://s.example"
                                              << "HTTPS://cdn.example/a.zip";
        // Plain http counts as absolute here, unlike for origins.
        QTest::newRow("http is absolute too") << "http://cdn.example/a.zip"
                                              << "https://s.example"
                                              << "http://cdn.example/a.zip";
        // An empty string stays an empty string, while a missing value stays missing (checked
        // below).
        QTest::newRow("empty stays empty") << ""
                                           << "https://s.example"
                                           << "";
    }
    void absoluteUrl() {
        QFETCH(QString, url);
        QFETCH(QString, base);
        QFETCH(QString, result);
        QCOMPARE(UpdateService::_absoluteUrl(url, base), std::optional(result));
        QCOMPARE(UpdateService::_absoluteUrl(std::nullopt, base), std::nullopt);
    }

    // Defaults are daily, Wi-Fi only on and auto-install off; each setter persists, and a failing
    // write surfaces as StoreError from the setter.
    void settingsDefaultsAndWrites() {
        TestPlatform p;
        QCOMPARE(runTask(UpdateService::getFrequency()), QString("daily"));
        QCOMPARE(runTask(UpdateService::getOnlyWifi()), true);
        QCOMPARE(runTask(UpdateService::getAutoInstall()), false);
        runTask(UpdateService::setFrequency("weekly"));
        runTask(UpdateService::setOnlyWifi(false));
        runTask(UpdateService::setAutoInstall(true));
        QCOMPARE(runTask(UpdateService::getFrequency()), QString("weekly"));
        QCOMPARE(runTask(UpdateService::getOnlyWifi()), false);
        QCOMPARE(runTask(UpdateService::getAutoInstall()), true);
        p.memoryPrefs()->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, runTask(UpdateService::setFrequency("manual")));
    }

    // storeGate loaded 150 into memory; a failed read in the next loadGate must reset it to 0
    // rather than keep the old value.
    void unreadableGateCountsAsNone() {
        TestPlatform p;
        storeGate(p, 150);
        p.memoryPrefs()->failReads = true;
        runTask(UpdateService::loadGate());
        p.memoryPrefs()->failReads = false;
        QCOMPARE(UpdateService::blockedCode(), qint64(0));
        QVERIFY(!UpdateService::gatePending());
    }
};

// Runs the slots under a QCoreApplication without GUI support.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_update_service.moc"
