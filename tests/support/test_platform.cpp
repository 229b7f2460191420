/*
 * Builds and tears down the per-test platform: the constructor picks the preferences store, points
 * real HTTP at the fake clock and installs every part, and the destructor drains calls before it
 * uninstalls. startService and setConfig change the origin of the platform already installed, and
 * setConfig also keeps the origin in the options beside the installed config.
 */
#include "support/test_platform.h"

#include "platform/sqlite_preferences_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QNetworkProxy>

namespace lumavo::test {

TestPlatform::TestPlatform() : TestPlatform(Options{}) {}

// clock reads options.start from the parameter before m_options takes it by move, and dir already
// exists here, so the SQLite file lands in this test's temp folder.
TestPlatform::TestPlatform(Options options) : clock(options.start), m_options(std::move(options)) {
    if (m_options.sqlitePrefs)
        m_prefs = std::make_unique<SqlitePreferencesStore>(dir.filePath(QStringLiteral("prefs.sqlite")));
    else
        m_prefs = std::make_unique<MemoryPreferencesStore>();
    // Requests go straight to the origin and never through a system proxy.
    m_nam.setProxy(QNetworkProxy::NoProxy);
    m_http = std::make_unique<QtHttpClient>(&m_nam, clock);
    install();
}

TestPlatform::~TestPlatform() {
    if (!drainCalls())
        qWarning("TestPlatform: %d calls still in flight at the end of the test", callsInFlight());
    Platform::uninstall();
}

// The 30-second deadline only ends the loop while calls remain, so a quiet pass never fails,
// however late it comes.
bool TestPlatform::drainCalls() {
    int quietPasses = 0;
    QDeadlineTimer deadline(30000);
    while (quietPasses < 2) {
        if (m_service && m_service->stalledCount() > 0)
            m_service->releaseStalled(FakeReply::close());
        if (m_service && m_service->heldCount() > 0)
            m_service->sendPieces(1000); // held answers of a test that stopped feeding them: let them end
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // processEvents does not run deferred deletes, so objects handed to deleteLater in this
        // pass are freed before the count is read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A busy pass resets the count, so a call started by a finishing one is waited for: with
        // counts 1, 0, 1, 0, 0 the loop ends after the fifth pass.
        quietPasses = callsInFlight() == 0 ? quietPasses + 1 : 0;
        if (quietPasses == 0 && deadline.hasExpired())
            return false;
    }
    return true;
}

void TestPlatform::setConfig(const AppConfig& config) {
    m_options.defaultOrigin = config.defaultOrigin;
    Platform::setConfig(config);
}

void TestPlatform::install() {
    PlatformParts parts;
    parts.prefs = m_prefs.get();
    parts.secure = &secure;
    parts.http = m_http.get();
    parts.clock = &clock;
    parts.assets = m_options.assets ? m_options.assets : &m_assets;
    parts.clipboard = &clipboard;
    parts.urlOpener = &urlOpener;
    parts.launcher = &launcher;
    parts.speech = &speech;
    parts.liveRooms = m_options.liveRooms ? m_options.liveRooms : &liveRooms;
    parts.audio = &audio;
    parts.documentsDir = dir.filePath(QStringLiteral("documents"));
    parts.config.defaultOrigin = m_options.defaultOrigin;
    Platform::install(parts);
}

// Only the first call makes the service and moves the origin; later calls return the same service
// and leave the config alone.
FakeService& TestPlatform::startService() {
    if (!m_service) {
        m_service = std::make_unique<FakeService>();
        AppConfig config = Platform::config();
        config.defaultOrigin = m_service->origin();
        setConfig(config);
    }
    return *m_service;
}

// Returns true at once, without running the loop, when done already holds.
bool TestPlatform::spinUntil(const std::function<bool()>& done, int maxMs) {
    QDeadlineTimer deadline(maxMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

} // namespace lumavo::test
