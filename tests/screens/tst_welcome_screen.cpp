/*
 * Qt Test cases for the welcome screen and its helpers, run against a TestPlatform whose fake
 * clock the tests advance by hand, so timers, countdowns and frame ticks are exact. Screen tests
 * build a WelcomeScreen whose enter callback counts its calls. They check that the callback fires
 * once, whether from the timeout, a tap or a key, and not at all while the launch URL asks it to
 * stay. The pure helpers are checked as static functions or standalone objects with no widget:
 * WelcomeTimeline's countdown and easing maths, RoadPainter, ParticleField and FootprintTrail.
 */
#include "core/welcome_timeline.h"
#include "screens/welcome/footprint_trail.h"
#include "screens/welcome/particle_field.h"
#include "screens/welcome/road_painter.h"
#include "screens/welcome_screen.h"
#include "support/prepare_widget_tests.h"
#include "support/test_platform.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

class TestWelcomeScreen : public QObject {
    Q_OBJECT
private slots:
    // initTestCase runs once before every other slot, so the widget preparation is in place before
    // the first WelcomeScreen is built.
    void initTestCase() { prepareWidgetTests(); }

    // The default delay is 4200 ms: after 4199 ms the count is still 0, one more millisecond makes
    // it 1, and later taps and time add nothing.
    void entersOnceAfterItsTime() {
        TestPlatform p;
        int entered = 0;
        WelcomeScreen w([&] { ++entered; });
        p.clock.advance(4199);
        QCOMPARE(entered, 0);
        p.clock.advance(1);
        QCOMPARE(entered, 1);
        // A tap right after the timer does not enter again.
        QTest::mouseClick(&w, Qt::LeftButton);
        p.clock.advance(10000);
        QCOMPARE(entered, 1);
    }

    // A tap in the bottom area, a tap in the corner, the Return key and the timer together still
    // enter only once.
    void tapsEnterOnce() {
        TestPlatform p;
        int entered = 0;
        WelcomeScreen w([&] { ++entered; });
        w.resize(400, 700);
        w.show();
        // y = 650 in a 700-high widget falls in its bottom 50 px.
        QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(200, 650)); // on the tab bar
        QTest::mouseClick(&w, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::keyClick(&w, Qt::Key_Return);
        p.clock.advance(5000);
        QCOMPARE(entered, 1);
    }

    void staysWhenAskedUntilATap() {
        TestPlatform p;
        int entered = 0;
        // The third argument is the launch URL; with welcome=stay the timer never enters, even
        // after a minute, and only a tap does.
        WelcomeScreen w([&] { ++entered; }, 4200, QUrl("app:///?welcome=stay"));
        p.clock.advance(60000);
        QCOMPARE(entered, 0);
        QTest::mouseClick(&w, Qt::LeftButton);
        QCOMPARE(entered, 1);
    }

    // Each row gives the seconds left and the four padded cells. For example, 86400 + 7200 + 180 +
    // 4 = 93784 s splits into 1 d 2 h 3 m 4 s, shown as 01 02 03 04. A day count over 99 keeps all
    // three digits, and a target already passed shows all zeros.
    void countdown_data() {
        QTest::addColumn<qint64>("left"); // seconds before the class
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("1d 2h 3m 4s") << qint64(86400 + 2 * 3600 + 3 * 60 + 4)
                                     << QStringList({"01", "02", "03", "04"});
        QTest::newRow("123 days") << qint64(123 * 86400) << QStringList({"123", "00", "00", "00"});
        QTest::newRow("passed") << qint64(-5) << QStringList({"00", "00", "00", "00"});
    }
    void countdown() {
        QFETCH(qint64, left);
        QFETCH(QStringList, cells);
        // Counting back left seconds from the target places "now" that far before it, so
        // remaining() should return exactly left, split into units.
        const auto c = WelcomeTimeline::remaining(WelcomeTimeline::target().addSecs(-left));
        QCOMPARE(QStringList({WelcomeTimeline::pad(c.days), WelcomeTimeline::pad(c.hours),
                              WelcomeTimeline::pad(c.minutes), WelcomeTimeline::pad(c.seconds)}),
                 cells);
    }

    void countdownTicksOnTheClock() {
        // The clock starts 65 s before the target, which reads as 1 m 5 s. One more second gives 4
        // s. After 70 s more the target has passed, so the countdown equals a default-built
        // Countdown.
        TestPlatform p({.start = WelcomeTimeline::target().addSecs(-65)});
        WelcomeScreen w([] {}, 4200, QUrl("app:///?welcome=stay"));
        QCOMPARE(w.countdown().minutes, qint64(1));
        QCOMPARE(w.countdown().seconds, qint64(5));
        p.clock.advance(1000);
        QCOMPARE(w.countdown().seconds, qint64(4));
        p.clock.advance(70000);
        QCOMPARE(w.countdown(), WelcomeTimeline::Countdown{});
    }

    void fallbackCounts() {
        TestPlatform p;
        WelcomeScreen w([] {});
        // Offline: the summary answers at once with the fixed counts.
        QCoreApplication::processEvents();
        // After one pass of the event loop the offline summary has set the fixed counts. fmtNum
        // puts a comma before each group of three digits, so 2148 becomes 2,148 while 218 is
        // unchanged.
        QCOMPARE(w.peers(), qint64(218));
        QCOMPARE(w.li(), qint64(2148));
        QCOMPARE(WelcomeTimeline::fmtNum(2148), QString("2,148"));
        QCOMPARE(WelcomeTimeline::fmtNum(218), QString("218"));
    }

    void columnScalesDownNeverUp() {
        TestPlatform p;
        WelcomeScreen w([] {});
        w.resize(1280, 400);
        QVERIFY(w.columnScale() < 1);
        // The column must leave 62 + 34 = 96 px free below it, so in a 400-high widget it ends at
        // or above 304; the 0.01 allows for rounding.
        QVERIFY(w.columnRect().bottom() <= 400 - 62 - 34 + 0.01);
        w.resize(1280, 2000);
        QCOMPARE(w.columnScale(), 1.0);
        // Wider than 520: the column stays 520 wide in the middle.
        QCOMPARE(w.columnRect().width(), 520.0);
        // 640 is half of 1280, so the 520-wide column is centred.
        QCOMPARE(w.columnRect().center().x(), 640.0);
    }

    void easeOutIsTheCssCurve() {
        QCOMPARE(WelcomeTimeline::easeOut(0), 0.0);
        QCOMPARE(WelcomeTimeline::easeOut(1), 1.0);
        // cubic-bezier(0,0,0.58,1) at x = 0.5 is about 0.684; the cubic ease-out would give 0.875.
        QVERIFY(qAbs(WelcomeTimeline::easeOut(0.5) - 0.684) < 0.01);
        // stage clamps: a time before its window gives 0 and one well after it gives 1.
        QCOMPARE(WelcomeTimeline::stage(50, 100, 800), 0.0);
        QCOMPARE(WelcomeTimeline::stage(2000, 100, 800), 1.0);
        // positiveMod wraps a negative value back into [0, m), so -0.5 mod 1 gives 0.5.
        QCOMPARE(WelcomeTimeline::positiveMod(-0.5, 1.0), 0.5);
        // pulse is 0 at 0 ms, reaches 1 at 1800 ms and is back to 0 at 3600 ms.
        QCOMPARE(WelcomeTimeline::pulse(0), 0.0);
        QCOMPARE(WelcomeTimeline::pulse(1800), 1.0);
        QCOMPARE(WelcomeTimeline::pulse(3600), 0.0);
    }

    void road() {
        // The dash pattern is the same at the start and the end of the cycle (the first dash may be the one
        // a period before, 26 px up, as 26.4 mod 1.1 rounds either way).
        QVERIFY(qAbs(RoadPainter::firstDashTop(100, 0) - RoadPainter::firstDashTop(100, 26.4)) < 1e-6 ||
                qAbs(qAbs(RoadPainter::firstDashTop(100, 0) - RoadPainter::firstDashTop(100, 26.4)) - 26) <
                    1e-6);
        // Before the first lantern's offset its phase stays non-negative.
        for (double s : {0.0, 0.3, 1.2, 2.4, 26.3}) {
            // For each of six lanterns and each sampled time, the glow stays between its floor of
            // 0.65 and 1; lantern 0 at time 0 sits exactly on that floor.
            for (int i = 0; i < 6; ++i) {
                const double k = RoadPainter::lanternGlow(i, s);
                QVERIFY(k >= 0.65 - 1e-9 && k <= 1.0 + 1e-9);
            }
        }
        QCOMPARE(RoadPainter::lanternGlow(0, 0), 0.65);
        // A very low area: the farthest lanterns would stand more than 20 px above its top.
        QVERIFY(RoadPainter::lanternShown(0, QSizeF(300, 120)));
        QVERIFY(!RoadPainter::lanternShown(5, QSizeF(300, 120)));
        QImage image(300, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Painting at time 3 into a black 300x400 image must change the pixel at the middle column
        // near the bottom.
        RoadPainter::paint(painter, QSizeF(300, 400), 3.0);
        painter.end();
        QVERIFY(image.pixelColor(150, 330) != QColor(Qt::black));
    }

    void particles() {
        // A field that was never given a size has no particles and ignores ticks, so its tick
        // count stays 0.
        ParticleField empty(7);
        empty.tick(16);
        QCOMPARE(empty.ticks(), 0);
        QVERIFY(empty.dust().empty());

        // Both fields share seed 7 and size, so they start identical; this is why a's starting x0
        // also serves for b.
        ParticleField a(7), b(7);
        a.setSize(QSizeF(300, 400));
        b.setSize(QSizeF(300, 400));
        QCOMPARE(int(a.dust().size()), ParticleField::kDust);
        QCOMPARE(int(a.embers().size()), ParticleField::kEmbers);
        const double x0 = a.dust()[0].x;
        // 30 frames a second move twice as far per frame as 60.
        a.tick(1000.0 / 60);
        b.tick(1000.0 / 30);
        // Movement scales with elapsed time: a 33.3 ms frame moves exactly twice as far as a 16.7
        // ms one.
        QVERIFY(qAbs((b.dust()[0].x - x0) - 2 * (a.dust()[0].x - x0)) < 1e-6);
        // After a pause of a second, only three frames' worth.
        ParticleField c(7);
        c.setSize(QSizeF(300, 400));
        const double cx0 = c.dust()[1].x;
        // A 1000 ms gap is capped at three frames, so x moves by 3·vx, unless the particle was
        // reset to x = -8.
        c.tick(1000);
        QVERIFY(qAbs((c.dust()[1].x - cx0) - 3 * c.dust()[1].vx) < 1e-6 || c.dust()[1].x == -8);
        // The same size keeps the particles; a new one makes fresh ones.
        const double kept = c.dust()[2].x;
        c.setSize(QSizeF(300, 400));
        QCOMPARE(c.dust()[2].x, kept);
        // A different size makes fresh dust that lies entirely inside the new 100x100 area.
        c.setSize(QSizeF(100, 100));
        for (const auto& d : c.dust())
            QVERIFY(d.x >= 0 && d.x < 100 && d.y >= 0 && d.y < 100);
    }

    void footprints() {
        // step takes a print index and a time. At 1100 ms the first print is invisible, tilted
        // -14° and at 0.4 scale. By 1600 ms it stands upright at full size with 0.95 opacity,
        // while print 4 is still at 0.
        const auto first = FootprintTrail::step(0, 1100);
        QCOMPARE(first.opacity, 0.0);
        QCOMPARE(first.degrees, -14.0);
        QCOMPARE(first.scale, 0.4);
        const auto standing = FootprintTrail::step(0, 1600);
        QCOMPARE(standing.opacity, 0.95);
        QCOMPARE(standing.degrees, 0.0);
        QCOMPARE(standing.scale, 1.0);
        QCOMPARE(FootprintTrail::step(4, 1600).opacity, 0.0);
    }

    void screenshot() {
        TestPlatform p;
        WelcomeScreen w([] {}, 4200, QUrl("app:///?welcome=stay"));
        w.resize(1280, 800);
        w.show();
        p.clock.advance(4000);
        // When LUMAVO_WELCOME_SHOT names a file, the frame grabbed 4 s in is saved there;
        // otherwise the test only checks that the frame is not null.
        const QString out = qEnvironmentVariable("LUMAVO_WELCOME_SHOT");
        const QImage image = w.grab().toImage();
        QVERIFY(!image.isNull());
        if (!out.isEmpty())
            image.save(out);
    }

    void framesStopWhileHidden() {
        TestPlatform p;
        WelcomeScreen w([] {}, 4200, QUrl("app:///?welcome=stay"));
        // A fixed particle seed keeps the frame ticks repeatable.
        w.seedParticles(3);
        w.resize(800, 700);
        w.show();
        QVERIFY(w.framesRunning());
        QImage shot = w.grab().toImage(); // lays out and sizes the particle field
        QVERIFY(!shot.isNull());
        p.clock.advance(160);
        const int ticks = w.particles().ticks();
        QVERIFY(ticks > 0);
        w.hide();
        // Hiding stops the frame timer, so the particle tick count freezes.
        QVERIFY(!w.framesRunning());
        p.clock.advance(1000);
        QCOMPARE(w.particles().ticks(), ticks);
        // heroTime keeps following the clock while the screen is hidden (160 + 1000 = 1160 ms) but
        // stops at 3200 once past it.
        QCOMPARE(w.heroTime(), 1160.0);
        p.clock.advance(5000);
        QCOMPARE(w.heroTime(), 3200.0);
    }
};

QTEST_MAIN(TestWelcomeScreen)
#include "tst_welcome_screen.moc"
