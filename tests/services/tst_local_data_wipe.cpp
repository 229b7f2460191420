/*
 * Tests that LocalDataWipe::wipeAll returns the app to its first-run state. fillEveryService first
 * loads stored values into each service that keeps copies in memory. A wipe must then empty the
 * preferences store, keep only dark_mode and device_id in the secure store, and put each service
 * back at its defaults. Answers that arrive after the wipe must be dropped, and the reader skin
 * must follow the theme flag. If the store cannot be written, StoreError is thrown and the stored
 * records remain. The fixture is checked on its own, so a passing wipe test shows real resetting.
 */
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/audio_pack_service.h"
#include "services/live_class_service.h"
#include "services/local_data_wipe.h"
#include "services/reader_settings.h"
#include "services/stats_service.h"
#include "services/sync_service.h"
#include "services/tts_service.h"
#include "services/update_service.h"
#include "support/test_platform.h"

#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// A recording key used both in the stored done lists and in the isDone checks.
const QString kRecording = u"stage_01#1.1"_s;

// Every service that copies something from the store or the secure store, filled from stored values the
// way the app fills them; the store then holds those values too.
void fillEveryService(TestPlatform& p) {
    auto& prefs = p.prefs();
    // Only dark_mode and device_id are expected to survive the wipe; the auth token must go.
    p.secure.values = {
        {u"device_id"_s, u"dev-1"_s}, {u"dark_mode"_s, u"false"_s}, {u"auth_token"_s, u"t.o.k"_s}};
    prefs.setString(AccessService::kApiBaseKey, u"https://moved.example"_s);
    prefs.setString(AccessService::kReadMapKey, uR"({"stage_01.1.2":100})"_s);
    prefs.setString(ReaderSettings::skinKey, u"green"_s);
    prefs.setString(ReaderSettings::fontKey, u"kai"_s);
    prefs.setDouble(ReaderSettings::scaleKey, 1.3);
    prefs.setInt(UpdateService::kBlockedCodeKey, 150);
    prefs.setString(UpdateService::kBlockedNameKey, u"9.0"_s);
    prefs.setString(UpdateService::kBlockedUrlKey, u"https://moved.example/p.zip"_s);
    prefs.setString(UpdateService::kBlockedNotesKey, u"notes"_s);
    // Raw stats keys that cachedPeers and cachedLi read back.
    prefs.setInt(u"peers_count"_s, 99);
    prefs.setString(u"peers_count_day"_s, u"2026-03-01"_s);
    prefs.setInt(u"li_count"_s, 77);
    prefs.setStringList(AudioPackService::kDoneFullKey, {kRecording});
    prefs.setStringList(AudioPackService::kDoneLampKey, {kRecording});
    prefs.setString(u"last_sync_time"_s, u"2026-02-01T00:00:00+08:00"_s);
    // The plain-store device_id is separate from the secure one and must be cleared with the rest
    // of the store.
    prefs.setString(u"device_id"_s, u"1700000000000"_s);

    // The loads run after the values are stored, so each service holds copies that the wipe must
    // reset; loading first would leave defaults and prove nothing.
    runTask(ReaderSettings::instance().load(false));
    runTask(AccessService::loadUpdateGate());
    runTask(UpdateService::loadGate());
    runTask(StatsService::init());
    runTask(AudioPackService::instance().loadManifest());
    runTask(SyncService::_instance().init());
    // The fake engine offers one Chinese voice, so that setVoice below has a voice to select.
    p.speech.setUp = [](FakeSpeechEngine& e) { e.voiceList = {{u"婷婷"_s, u"zh-CN"_s, {}}}; };
    TtsService& tts = TtsService::instance();
    runTask(tts.rebindEngine());
    // Rate and voice are set after the rebind so they reach the engine that the wipe test
    // inspects.
    tts.setRate(0.6);
    tts.setVoice(tts.chineseVoices().value(0));
}

} // namespace

class TestLocalDataWipe : public QObject {
    Q_OBJECT
private slots:
    // The fixture really fills what the wipe must reset: otherwise the test below proves nothing.
    void fixtureFillsEveryService() {
        TestPlatform p;
        fillEveryService(p);
        QCOMPARE(ReaderSettings::instance().skin().id, u"green"_s);
        QCOMPARE(AccessService::updateGateCode(), qint64(150));
        QCOMPARE(UpdateService::blockedCode(), qint64(150));
        QCOMPARE(StatsService::cachedPeers(), std::optional<qint64>(99));
        QVERIFY(AudioPackService::instance().isDone(kRecording, AudioDownloadMode::full));
        QCOMPARE(SyncService::_instance().token, u"t.o.k"_s);
        QCOMPARE(TtsService::instance().rate(), 0.6);
        QCOMPARE(TtsService::instance().voiceName(), u"婷婷"_s);
    }

    void everyServiceIsBackAtItsDefault() {
        TestPlatform p;
        fillEveryService(p);
        // The engine is captured before the wipe to show the reset defaults are pushed to it.
        FakeSpeechEngine* engine = p.speech.current();

        // false is the light theme; darkThemeGetsTheNightSkin passes true.
        runTask(LocalDataWipe::wipeAll(false));

        // On failure, the message lists every key left behind.
        QVERIFY2(p.prefs().keys().isEmpty(), qPrintable(p.prefs().keys().join(u", "_s)));
        QCOMPARE(p.secure.values.keys(), (QList<QString>{u"dark_mode"_s, u"device_id"_s}));
        // With the moved base removed, the API base is the configured default origin.
        QCOMPARE(AccessService::getApiBaseNow(), Platform::config().defaultOrigin);

        const ReaderSettings& reader = ReaderSettings::instance();
        QCOMPARE(reader.skin().id, ReaderSkin::paper().id);
        QCOMPARE(reader.fontId(), ReaderFont::system().id);
        QCOMPARE(reader.scaleIndex(), ReaderSettings::defaultScaleIndex);

        QCOMPARE(AccessService::updateGateCode(), qint64(0));
        QCOMPARE(UpdateService::blockedCode(), qint64(0));
        QCOMPARE(UpdateService::blockedVersionName(), QString());
        QCOMPARE(UpdateService::blockedDownloadUrl(), QString());
        QCOMPARE(UpdateService::blockedReleaseNotes(), QString());
        QVERIFY(!UpdateService::gatePending());

        QCOMPARE(StatsService::cachedPeers(), std::nullopt);
        QCOMPARE(StatsService::cachedPeersDay(), std::nullopt);
        QCOMPARE(StatsService::cachedLi(), std::nullopt);

        const AudioPackService& audio = AudioPackService::instance();
        QVERIFY(!audio.isDone(kRecording, AudioDownloadMode::full));
        QVERIFY(!audio.isDone(kRecording, AudioDownloadMode::lamp));

        const SyncService& sync = SyncService::_instance();
        QCOMPARE(sync.apiBase, QString());
        QCOMPARE(sync.token, QString());
        QCOMPARE(sync.deviceId, QString());
        QCOMPARE(sync.serverTime, QString());

        // The read-aloud rate and voice are the defaults again, on the engine too, and nothing is stored.
        const TtsService& tts = TtsService::instance();
        // 0.38 is the default rate, replacing the fixture's 0.6.
        QCOMPARE(tts.rate(), 0.38);
        QCOMPARE(tts.voiceName(), QString());
        QCOMPARE(engine->rate, 0.38);
        // The last voice sent to the engine is the empty default.
        QCOMPARE(engine->voiceLog.value(engine->voiceLog.size() - 1), QString());
        // Resetting read-aloud must not write its defaults back into the cleared store.
        QVERIFY(p.prefs().keys().isEmpty());
    }

    // Community counts and a live-class list asked for before a wipe and answered after it are dropped:
    // nothing lands in the cleared store or in memory.
    void answersAfterTheWipeAreDropped() {
        // Both requests are held until after the wipe, then released with one body that answers
        // both paths.
        TestPlatform p;
        auto& svc = p.startService();
        svc.on("GET", u"/api/v1/stats/peers"_s, FakeReply::stall());
        svc.on("GET", u"/api/v1/live/rooms"_s, FakeReply::stall());
        auto counts = StatsService::summary();
        auto classes = LiveClassService::fetchLiveClasses();
        // The wipe must start only once both requests are outstanding.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 2; }));
        runTask(LocalDataWipe::wipeAll(false));
        svc.releaseStalled(FakeReply::json(
            200, R"({"peers":5,"li":6,"rooms":[{"class_id":"a","title":"晨读","status":"live"}]})"));
        // Stats falls back to its built-in counts instead of the released 5 and 6.
        QCOMPARE(runTask(std::move(counts)),
                 StatsService::Counts(StatsService::kFallbackPeers, StatsService::kFallbackLi));
        const LiveClassService::Fetch fetch = runTask(std::move(classes));
        // The list is marked dropped and holds no classes, and nothing was cached.
        QVERIFY(fetch.dropped);
        QVERIFY(!fetch.classes);
        QCOMPARE(StatsService::cachedPeers(), std::nullopt);
        QCOMPARE(StatsService::cachedLi(), std::nullopt);
        QVERIFY2(p.prefs().keys().isEmpty(), qPrintable(p.prefs().keys().join(u", "_s)));

        // The next ask is answered as usual.
        svc.on("GET", u"/api/v1/stats/peers"_s, FakeReply::json(200, R"({"peers":5,"li":6})"));
        // A request made after the wipe is answered normally, so dropping applies only to requests
        // from before it.
        QCOMPARE(runTask(StatsService::summary()), StatsService::Counts(5, 6));
    }

    // A dark app keeps the reader in step with its theme after the wipe.
    void darkThemeGetsTheNightSkin() {
        TestPlatform p;
        fillEveryService(p);
        // true selects the night skin even though the fixture stored the green one.
        runTask(LocalDataWipe::wipeAll(true));
        QCOMPARE(ReaderSettings::instance().skin().id, ReaderSkin::night().id);
    }

    // A store that cannot be cleared loses nothing: the records stay and the wipe says so.
    void aStoreThatCannotBeClearedThrows() {
        TestPlatform p;
        fillEveryService(p);
        // Makes store writes fail, so the clear throws StoreError.
        p.memoryPrefs()->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, runTask(LocalDataWipe::wipeAll(false)));
        p.memoryPrefs()->failWrites = false;
        // The read map remains, showing the failed wipe removed nothing.
        QVERIFY(p.prefs().contains(AccessService::kReadMapKey));
    }
};

// QTEST_MAIN, unlike the GUI-less runner of the live-class tests.
QTEST_MAIN(TestLocalDataWipe)
#include "tst_local_data_wipe.moc"
