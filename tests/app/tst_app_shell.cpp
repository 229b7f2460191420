/*
 * Tests the app shell against a fake platform: reading the stored dark-mode flag at start-up,
 * surviving failing stores, writing the flag before the theme switches, the splash gate's entry by
 * timer or tap, tab rebuilding with refresh counters, the refresh on returning to the foreground,
 * and a forced device login at start. Each case first makes its own TestPlatform and reaches the
 * secure store, preferences, clock and fake service through it. cleanup then drains the event loop
 * so awaited code does not resume inside the next case.
 */
#include "app/app_startup.h"
#include "app/bottom_nav_bar.h"
#include "app/devotional_page.h"
#include "app/lumavo_app.h"
#include "app/main_screen.h"
#include "app/profile_page.h"
#include "app/splash_gate.h"
#include "screens/welcome_screen.h"
#include "services/access_service.h"
#include "services/reader_settings.h"
#include "services/usage_tracker.h"
#include "support/test_platform.h"
#include "ui/app_dark_mode.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "ui/refresh_notifier.h"
#include "ui/theme_controller.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

class TestAppShell : public QObject {
    Q_OBJECT
private slots:
    // Fonts are installed once for the whole run, before any widget is built.
    void initTestCase() { Fonts::install(); }
    // Awaiting code resumes from the event loop: let it finish before the next case.
    void cleanup() { QCoreApplication::processEvents(); }
    void darkModeFlag_data();
    void darkModeFlag();
    void unreadableSecureStoreStartsLight();
    void startupRecordsTheOpeningAndAlignsTheSkin();
    void startupSurvivesAFailingPreferencesStore();
    void toggleDarkModeWritesFlagThenTheme();
    void failedToggleLeavesTheme();
    void toggleThroughTheSlot();
    void gateEntersOnTimerOrTapOnce();
    void tabsRebuildAndBump();
    void returnToForegroundRecordsThenRefreshes();
    void forcedReloginAtStart();
};

// Only the exact lower-case "true" counts as dark. "TRUE", "1" and "true" with a trailing blank
// all read as light.
void TestAppShell::darkModeFlag_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("dark");
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("true") << QStringLiteral("true") << true;
    QTest::newRow("TRUE") << QStringLiteral("TRUE") << false;
    QTest::newRow("1") << QStringLiteral("1") << false;
    QTest::newRow("false") << QStringLiteral("false") << false;
    QTest::newRow("true with blank") << QStringLiteral("true ") << false;
}

void TestAppShell::darkModeFlag() {
    QFETCH(QString, stored);
    QFETCH(bool, dark);
    TestPlatform p;
    // A null string in the data row leaves the key out of the store entirely.
    if (!stored.isNull())
        p.secure.values["dark_mode"] = stored;
    QCOMPARE(runTask(AppStartup::run()), dark);
}

// Even a stored "true" falls back to light when reading the store fails.
void TestAppShell::unreadableSecureStoreStartsLight() {
    TestPlatform p;
    p.secure.values["dark_mode"] = "true";
    p.secure.failReads = true;
    QCOMPARE(runTask(AppStartup::readDarkMode()), false);
}

// Start-up both records a usage entry under the tracker's key and makes the reader skin match the
// stored flag.
void TestAppShell::startupRecordsTheOpeningAndAlignsTheSkin() {
    TestPlatform p;
    p.secure.values["dark_mode"] = "true";
    QVERIFY(runTask(AppStartup::run()));
    QVERIFY(p.prefs().contains(UsageTracker::storeKey()));
    QVERIFY(ReaderSettings::instance().skin().dark);
}

// With the preferences store failing on both reads and writes, run still finishes and reports
// light instead of throwing.
void TestAppShell::startupSurvivesAFailingPreferencesStore() {
    TestPlatform p;
    p.memoryPrefs()->failReads = true;
    p.memoryPrefs()->failWrites = true;
    QCOMPARE(runTask(AppStartup::run()), false);
    QVERIFY(!ReaderSettings::instance().skin().dark);
}

void TestAppShell::toggleDarkModeWritesFlagThenTheme() {
    TestPlatform p;
    LumavoApp app(false);
    // A zero duration lets the theme's state be checked right after the task returns.
    app.themes()->setSwitchDuration(0);
    QVERIFY(!app.themes()->isDark());
    runTask(app.toggleDarkMode(true));
    QCOMPARE(p.secure.values.value("dark_mode"), QStringLiteral("true"));
    QVERIFY(app.isDarkMode());
    QVERIFY(app.themes()->isDark());
    // Rewritten even when the mode is already dark.
    p.secure.values.remove("dark_mode");
    runTask(app.toggleDarkMode(true));
    QCOMPARE(p.secure.values.value("dark_mode"), QStringLiteral("true"));
    runTask(app.toggleDarkMode(false));
    QCOMPARE(p.secure.values.value("dark_mode"), QStringLiteral("false"));
    QVERIFY(!app.themes()->isDark());
}

// The flag write throws out of toggleDarkMode and leaves both the app's mode and the theme
// unchanged, so the write has to come before any theme change.
void TestAppShell::failedToggleLeavesTheme() {
    TestPlatform p;
    LumavoApp app(false);
    p.secure.failWrites = true;
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, runTask(app.toggleDarkMode(true)));
    QVERIFY(!app.isDarkMode());
    QVERIFY(!app.themes()->isDark());
}

// The toggle slot is empty while no app exists and is set while a LumavoApp lives. After the app
// is destroyed it can still be called, but it writes nothing.
void TestAppShell::toggleThroughTheSlot() {
    TestPlatform p;
    QVERIFY(!appDarkModeToggle());
    {
        LumavoApp app(false);
        QVERIFY(appDarkModeToggle());
        runTask(appDarkModeToggle()(true));
        QVERIFY(app.isDarkMode());
        QCOMPARE(LumavoApp::of(app.navigation()), &app);
    }
    // The root is gone: the slot does nothing rather than touch it.
    p.secure.values.clear();
    runTask(appDarkModeToggle()(false));
    QVERIFY(p.secure.values.isEmpty());
}

// The first block enters by timer: at 4199 ms the welcome screen still shows, and one more
// millisecond enters the main screen. The second block enters by a click, then runs the clock past
// the old timer to check that it does not enter a second time.
void TestAppShell::gateEntersOnTimerOrTapOnce() {
    TestPlatform p;
    {
        SplashGate gate;
        QVERIFY(gate.showWelcome());
        QVERIFY(qobject_cast<WelcomeScreen*>(gate.current()));
        p.clock.advance(4199);
        QVERIFY(gate.showWelcome());
        p.clock.advance(1);
        QVERIFY(!gate.showWelcome());
        QVERIFY(qobject_cast<MainScreen*>(gate.current()));
    }
    {
        SplashGate gate;
        gate.resize(400, 700);
        gate.show();
        QTest::mouseClick(gate.current(), Qt::LeftButton);
        QWidget* main = gate.current();
        QVERIFY(qobject_cast<MainScreen*>(main));
        // The timer of the welcome screen that is gone must not enter again.
        p.clock.advance(5000);
        QCOMPARE(gate.current(), main);
    }
}

// Two taps on the profile tab bump its notifier twice, and the devotional tab bumps neither
// notifier. Going back to home bumps home once and builds a new page, so both the first home page
// and the profile page are left to be deleted.
void TestAppShell::tabsRebuildAndBump() {
    TestPlatform p;
    MainScreen screen;
    QCOMPARE(screen.currentIndex(), 0);
    QSignalSpy profile(&profileRefresh(), &RefreshNotifier::changed);
    QSignalSpy home(&homeRefresh(), &RefreshNotifier::changed);

    QPointer<QWidget> first = screen.currentPage();
    QTest::mouseClick(screen.navBar()->button(2), Qt::LeftButton);
    QTest::mouseClick(screen.navBar()->button(2), Qt::LeftButton);
    QCOMPARE(profile.count(), 2);
    QCOMPARE(profileRefresh().value(), 2);
    QCOMPARE(screen.currentIndex(), 2);
    QVERIFY(qobject_cast<ProfilePage*>(screen.currentPage()));

    QPointer<QWidget> before = screen.currentPage();
    QTest::mouseClick(screen.navBar()->button(1), Qt::LeftButton);
    QCOMPARE(profile.count(), 2);
    QCOMPARE(home.count(), 0);
    QVERIFY(qobject_cast<DevotionalPage*>(screen.currentPage()));

    QTest::mouseClick(screen.navBar()->button(0), Qt::LeftButton);
    QCOMPARE(home.count(), 1);
    QVERIFY(screen.currentPage() != first);
    // The left pages are deleted later, so the QPointers only become null once deferred deletes
    // are flushed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QVERIFY(!before);
}

// Checks the order: the usage entry must already be stored when homeRefresh fires. A return counts
// only after the app has left the active state, whether to inactive or hidden.
void TestAppShell::returnToForegroundRecordsThenRefreshes() {
    TestPlatform p;
    MainScreen screen;
    bool recordedFirst = false;
    connect(&homeRefresh(), &RefreshNotifier::changed, this,
            [&] { recordedFirst = p.prefs().contains(UsageTracker::storeKey()); });
    screen.onApplicationStateChanged(Qt::ApplicationInactive);
    QCOMPARE(homeRefresh().value(), 0);
    screen.onApplicationStateChanged(Qt::ApplicationActive);
    // The refresh arrives asynchronously, so the event loop is spun until the counter shows it.
    QVERIFY(TestPlatform::spinUntil([] { return homeRefresh().value() == 1; }));
    QVERIFY(recordedFirst);
    // Active again without leaving it first is no return.
    screen.onApplicationStateChanged(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    QCOMPARE(homeRefresh().value(), 1);
    screen.onApplicationStateChanged(Qt::ApplicationHidden);
    screen.onApplicationStateChanged(Qt::ApplicationActive);
    QVERIFY(TestPlatform::spinUntil([] { return homeRefresh().value() == 2; }));
}

// Building a MainScreen by itself must log the device in exactly once and put the returned token
// into the secure store.
void TestAppShell::forcedReloginAtStart() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("POST", "/api/v1/auth/device-login", FakeReply::json(200, R"({"token":"t.o.k"})"));
    // The home tab's read-history pull would log in as well; this case is about the forced login alone.
    Platform::state<AccessService::ReadLogState>().lastHistoryPull = p.clock.monotonicMs();
    MainScreen screen;
    // The login runs asynchronously after construction, so the test waits for the token to appear.
    QVERIFY(TestPlatform::spinUntil([&] { return p.secure.values.value("auth_token") == "t.o.k"; }));
    QCOMPARE(svc.count("/api/v1/auth/device-login"), 1);
}

QTEST_MAIN(TestAppShell)
#include "tst_app_shell.moc"
