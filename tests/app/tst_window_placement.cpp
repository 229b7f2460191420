#include "app/app_window.h"
#include "app/bottom_nav_bar.h"
#include "app/lumavo_app.h"
#include "app/splash_gate.h"
#include "app/window_placement.h"
#include "support/memory_stores.h"
#include "support/test_platform.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace lumavo;
using namespace lumavo::test;

class TestWindowPlacement : public QObject {
    Q_OBJECT
private slots:
    void firstPlaceFitsTheScreen_data() {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("size");
        // An 800 px screen with a 30 px panel: the 860 px window would put its tab bar off the screen.
        QTest::newRow("1280x800") << QRect(0, 30, 1280, 770) << QSize(480, 770 - 48);
        QTest::newRow("full hd") << QRect(0, 0, 1920, 1040) << QSize(480, 860);
        QTest::newRow("second screen") << QRect(1920, 0, 1600, 1200) << QSize(480, 860);
        // A screen below the minimum: the window takes what the screen has, frame and title bar included.
        QTest::newRow("tiny") << QRect(0, 0, 400, 500) << QSize(384, 500 - 48);
        // 1280 x 800 at a scale of 2 with a 30 px panel: 640 x 385 in the window's pixels.
        QTest::newRow("1280x800 at scale 2") << QRect(0, 15, 640, 385) << QSize(480, 385 - 48);
    }
    void firstPlaceFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        const QRect r = WindowPlacement::firstPlace(available);
        QCOMPARE(r.size(), size);
        QVERIFY(available.contains(r.topLeft()));
        // The assumed frame fits as well.
        QVERIFY(available.contains(r.marginsAdded(WindowPlacement::assumedFrame())));
        const QSize minimum = WindowPlacement::minimumFor(available);
        QVERIFY(minimum.width() <= size.width() && minimum.height() <= size.height());
    }

    // A client rectangle moved and shrunk into the screen with its frame; one that fits stays put.
    void fitInsideKeepsTheFrameOnTheScreen_data() {
        QTest::addColumn<QRect>("client");
        QTest::addColumn<QRect>("fitted");
        const QRect available(0, 0, 640, 400); // the frame below: 8 at the sides and the foot, 40 above
        QTest::newRow("fits") << QRect(100, 60, 300, 200) << QRect(100, 60, 300, 200);
        QTest::newRow("too tall: shrunk, the title bar on the screen")
            << QRect(100, 60, 480, 860) << QRect(100, 40, 480, 352);
        QTest::newRow("off the right and the bottom")
            << QRect(500, 300, 300, 200) << QRect(332, 192, 300, 200);
        QTest::newRow("above the top") << QRect(-50, -30, 300, 200) << QRect(8, 40, 300, 200);
        QTest::newRow("larger both ways") << QRect(0, 0, 2000, 2000) << QRect(8, 40, 624, 352);
    }
    void fitInsideKeepsTheFrameOnTheScreen() {
        QFETCH(QRect, client);
        QFETCH(QRect, fitted);
        const QRect available(0, 0, 640, 400);
        QCOMPARE(WindowPlacement::fitInside(client, WindowPlacement::assumedFrame(), available), fitted);
    }

    // A first start on the test screen (800 x 600): the whole window, tab bar included, is on it.
    void firstStartOnASmallScreen() {
        MemoryPreferencesStore prefs;
        QWidget window;
        WindowPlacement::restore(&window, prefs);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.height() < WindowPlacement::kPreferred.height());
        QVERIFY(available.contains(window.geometry()));
        QCOMPARE(window.minimumSize(), WindowPlacement::minimumFor(available));
        QVERIFY(window.minimumSize().height() + WindowPlacement::kFrameAllowance.height() <=
                available.height());
    }

    // The real window with the main screen, on whatever screen the test runs (CTest runs it again on a
    // 1280 x 800 screen at a scale of 2, where the window has 640 x 400 of its own pixels): the window and
    // its frame are on the screen and the tab bar is inside the window, at a first start and with a place
    // remembered from a larger screen.
    void theWholeWindowIsOnTheScreen_data() {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("first start") << false;
        QTest::newRow("remembered from a larger screen") << true;
    }
    void theWholeWindowIsOnTheScreen() {
        QFETCH(bool, remembered);
        TestPlatform p;
        MemoryPreferencesStore prefs;
        if (remembered) {
            QWidget large;
            large.setGeometry(0, 0, 480, 2000);
            WindowPlacement::remember(&large, prefs);
        }
        AppWindow window;
        WindowPlacement::restore(&window, prefs);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto root = std::make_unique<LumavoApp>(false);
        window.setRoot(root.get());
        p.clock.advance(4200); // past the welcome screen
        auto* gate = root->findChild<SplashGate*>();
        QVERIFY(gate && !gate->showWelcome());
        QCoreApplication::processEvents();
        const QRect available = window.screen()->availableGeometry();
        QVERIFY2(available.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("window %1 x %2 at %3, %4 on a screen of %5 x %6")
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(available.width())
                                .arg(available.height())));
        QVERIFY(window.minimumSize().height() < available.height());
        auto* tabs = root->findChild<BottomNavBar*>();
        QVERIFY(tabs);
        QTRY_VERIFY(tabs->isVisible());
        const QRect inWindow(tabs->mapTo(&window, QPoint(0, 0)), tabs->size());
        QVERIFY(window.rect().contains(inWindow));
        root.reset();
    }

    // Size and place come back at the next start; a store that cannot write keeps the old place.
    void sizeAndPlaceAreRemembered() {
        MemoryPreferencesStore prefs;
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // A place on the screen with room for a frame (600 high where the screen has it).
        const QRect place(available.topLeft() + QPoint(40, 40),
                          QSize(420, std::min(600, available.height() - 48)));
        {
            QWidget window;
            WindowPlacement::restore(&window, prefs);
            window.setGeometry(place);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            WindowPlacement::remember(&window, prefs);
        }
        QVERIFY(prefs.contains(QString::fromLatin1(WindowPlacement::kKey)));
        QWidget again;
        WindowPlacement::restore(&again, prefs);
        QCOMPARE(again.geometry(), place);

        prefs.failWrites = true;
        again.resize(400, place.height());
        WindowPlacement::remember(&again, prefs); // says so on the console, nothing more
        prefs.failWrites = false;
        QWidget third;
        WindowPlacement::restore(&third, prefs);
        QCOMPARE(third.size(), place.size());
    }

    // A remembered place that is no place any more (garbage in the store) opens as a first start.
    void unreadablePlaceOpensAsFirstStart() {
        MemoryPreferencesStore prefs;
        prefs.setString(QString::fromLatin1(WindowPlacement::kKey), QStringLiteral("not a place"));
        QWidget window;
        WindowPlacement::restore(&window, prefs);
        QCOMPARE(window.geometry(),
                 WindowPlacement::firstPlace(QGuiApplication::primaryScreen()->availableGeometry()));
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
