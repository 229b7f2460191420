#pragma once

#include "platform/assets.h"
#include "platform/platform.h"
#include "platform/qt_http_client.h"
#include "support/fake_audio_player.h"
#include "support/fake_clock.h"
#include "support/fake_live_room.h"
#include "support/fake_service.h"
#include "support/fake_speech_engine.h"
#include "support/memory_stores.h"
#include "support/run_task.h" // runTask: prefer it over QCoro::waitFor, which hangs when a task throws

#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

namespace lumavo::test {

// Installs a fresh platform for one test: memory preferences (or a temp SQLite file), memory secure store,
// real HTTP (no proxy) on a fake clock, the packaged assets (or the test's own), fake clipboard, browser and
// launcher, fake speech engines, live rooms and audio player; the documents folder inside `dir`.
// The service origin is empty (offline) unless the test starts the fake service with `startService()`.
// Uninstalls on destruction, so every service starts clean in the next test. Before that it answers the
// fake service's stalled requests by closing them and runs the event loop until no call is in flight, so
// every coroutine waiting on the wire resumes (and is freed) while its platform is still there.
class TestPlatform {
public:
    struct Options {
        bool sqlitePrefs = false;
        QString defaultOrigin = {}; // the build setting; empty = offline
        QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0));
        Assets* assets = nullptr;       // the packaged files; null = the real packaged assets
        LiveRooms* liveRooms = nullptr; // the rooms; null = the fake rooms below
    };
    TestPlatform();
    explicit TestPlatform(Options options);
    ~TestPlatform();
    TestPlatform(const TestPlatform&) = delete;
    TestPlatform& operator=(const TestPlatform&) = delete;

    // Starts the fake service and makes its origin the default origin of this platform; the services keep
    // their state.
    FakeService& startService();
    // Changes the build settings (origin, version) of the installed platform; the services keep their state.
    void setConfig(const AppConfig& config);
    FakeService& service() { return *m_service; }

    PreferencesStore& prefs() { return *m_prefs; }
    MemoryPreferencesStore* memoryPrefs() { return dynamic_cast<MemoryPreferencesStore*>(m_prefs.get()); }
    MemorySecureStore secure;
    FakeClock clock;
    FakeClipboard clipboard;
    FakeUrlOpener urlOpener;
    FakeProcessLauncher launcher;
    FakeSpeechEngineFactory speech;
    FakeLiveRooms liveRooms;
    FakeAudioPlayerFactory audio;
    QTemporaryDir dir;

    // Runs the event loop until `done` holds or the loop ran dry for a bounded number of passes
    // (no wall-clock waiting beyond what the sockets need).
    static bool spinUntil(const std::function<bool()>& done, int maxMs = 5000);

    // Calls started and not yet finished.
    int callsInFlight() const { return m_http->inFlight(); }
    // Closes the fake service's stalled requests, sends what its held answers have left, and runs the event
    // loop until no call is in flight (two quiet passes, so a call started by a finishing one is waited for
    // too). False when calls remain.
    bool drainCalls();

private:
    void install();
    Options m_options;
    std::unique_ptr<PreferencesStore> m_prefs;
    QNetworkAccessManager m_nam;
    std::unique_ptr<QtHttpClient> m_http;
    ResourceAssets m_assets;
    std::unique_ptr<FakeService> m_service;
};

} // namespace lumavo::test
