#include "app/window_placement.h"
#include "support/memory_stores.h"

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
        // Below the minimum the window keeps its minimum and the title bar stays on the screen.
        QTest::newRow("tiny") << QRect(0, 0, 400, 500) << QSize(384, 500);
    }
    void firstPlaceFitsTheScreen() {
        QFETCH(QRect, available);
        QFETCH(QSize, size);
        const QRect r = WindowPlacement::firstPlace(available);
        QCOMPARE(r.size(), size);
        QVERIFY(available.contains(r.topLeft()));
        QVERIFY(r.bottom() <= available.bottom());
        QVERIFY(r.right() <= available.right());
        if (size.height() + WindowPlacement::kFrameAllowance.height() <= available.height())
            QVERIFY(r.top() >= available.top() + WindowPlacement::kFrameAllowance.height() / 2);
    }

    // A first start on the test screen (800 x 600): the whole window, tab bar included, is on it.
    void firstStartOnASmallScreen() {
        MemoryPreferencesStore prefs;
        QWidget window;
        WindowPlacement::restore(&window, prefs);
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY(available.height() < WindowPlacement::kPreferred.height());
        QVERIFY(available.contains(window.geometry()));
        QCOMPARE(window.minimumSize(), WindowPlacement::kMinimum);
    }

    // Size and place come back at the next start; a store that cannot write keeps the old place.
    void sizeAndPlaceAreRemembered() {
        MemoryPreferencesStore prefs;
        {
            QWidget window;
            WindowPlacement::restore(&window, prefs);
            window.setGeometry(40, 50, 420, 600);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            WindowPlacement::remember(&window, prefs);
        }
        QVERIFY(prefs.contains(QString::fromLatin1(WindowPlacement::kKey)));
        QWidget again;
        WindowPlacement::restore(&again, prefs);
        QCOMPARE(again.size(), QSize(420, 600));
        QCOMPARE(again.geometry().topLeft(), QPoint(40, 50));

        prefs.failWrites = true;
        again.resize(400, 580);
        WindowPlacement::remember(&again, prefs); // says so on the console, nothing more
        prefs.failWrites = false;
        QWidget third;
        WindowPlacement::restore(&third, prefs);
        QCOMPARE(third.size(), QSize(420, 600));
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
