/*
 * Each data row builds a fresh test platform and an app of 480×860 in the chosen mode, then saves
 * the welcome page. It advances the fake clock past the splash delay, reaches the main screen
 * through the gate on the first navigation page, and saves each of the three tabs after selecting
 * it. A row fails if a save returns an empty path or if the gate or the main screen cannot be
 * found.
 */
#include "app/bottom_nav_bar.h"
#include "app/lumavo_app.h"
#include "app/main_screen.h"
#include "app/splash_gate.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"

#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

// Renders the app's own pages (welcome, the three tabs) in light and dark to <build>/screenshots.
class TestAppScreenshots : public QObject {
    Q_OBJECT
private slots:
    // Awaiting code resumes from the event loop: let it finish before the next case.
    void cleanup() { QCoreApplication::processEvents(); }
    void pages_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pages() {
        QFETCH(bool, dark);
        TestPlatform p;
        auto look = useAppLook(dark);
        LumavoApp app(dark);
        app.resize(480, 860);
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        QVERIFY(!saveScreenshot(&app, "app_welcome_" + mode).isEmpty());
        // 4200 ms on the test clock is when the gate leaves the welcome screen, as the shell tests
        // check at 4199 and 4200.
        p.clock.advance(4200);
        auto* gate = qobject_cast<SplashGate*>(app.navigation()->pageAt(0));
        QVERIFY(gate);
        auto* main = qobject_cast<MainScreen*>(gate->current());
        QVERIFY(main);
        const char* names[] = {"home", "devotional", "profile"};
        for (int i = 0; i < 3; ++i) {
            main->selectTab(i);
            QVERIFY(!saveScreenshot(&app, QStringLiteral("app_tab_%1_").arg(names[i]) + mode).isEmpty());
        }
    }
};

QTEST_MAIN(TestAppScreenshots)
#include "tst_app_screenshots.moc"
