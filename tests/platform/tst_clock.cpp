/*
 * Tests the clock abstraction. The fake clock moves only when advance() is called, and then fires
 * one-shot and repeating timers, callAfter calls and coroutine sleeps at their exact due times.
 * Timers whose handle or context is destroyed are dropped. The system clock runs the same calls on
 * the real event loop. pendingTimers() confirms that finished or cancelled timers leave nothing
 * behind.
 */
#include "platform/clock.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <memory>

using namespace lumavo;
using namespace lumavo::test;

namespace {
// The counter is held by shared_ptr so it stays alive as long as the suspended coroutine holds it,
// even though the caller never awaits the task.
QCoro::Task<void> sleepThenMark(Clock& clock, int ms, std::shared_ptr<int> marks) {
    co_await clock.sleep(ms);
    ++*marks;
}
} // namespace

class TestClock : public QObject {
    Q_OBJECT
private slots:
    void oneShotFiresOnceAtItsTime() {
        FakeClock clock;
        int fired = 0;
        auto timer = clock.startTimer(nullptr, 100, false, [&] { ++fired; });
        // 99 + 1 reaches exactly 100, showing the timer fires at its due time and not a
        // millisecond early.
        clock.advance(99);
        QCOMPARE(fired, 0);
        QVERIFY(timer->isActive());
        clock.advance(1);
        QCOMPARE(fired, 1);
        QVERIFY(!timer->isActive());
        clock.advance(1000);
        QCOMPARE(fired, 1);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void repeatingFiresEveryIntervalUntilStopped() {
        FakeClock clock;
        QList<qint64> at;
        const qint64 start = clock.monotonicMs();
        auto timer = clock.startTimer(nullptr, 30, true, [&] { at << clock.monotonicMs() - start; });
        clock.advance(100); // one step crossing three intervals fires three times, each at its own time
        QCOMPARE(at, (QList<qint64>{30, 60, 90}));
        timer->stop();
        clock.advance(100);
        QCOMPARE(at.size(), 3);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void aTimerMayStopItselfOrBeDroppedWhileOthersRun() {
        FakeClock clock;
        int self = 0, dropped = 0, other = 0;
        std::unique_ptr<ClockTimer> selfStopping;
        // The handle is declared before it is assigned so the callback can reach it; the callback
        // stops the timer on its second tick, at 20.
        selfStopping = clock.startTimer(nullptr, 10, true, [&] {
            if (++self == 2)
                selfStopping->stop();
        });
        // Due at 15 and 30: it fires at 15, then the call at 20 destroys its handle before the 30
        // tick.
        auto drop = clock.startTimer(nullptr, 15, true, [&] { ++dropped; });
        clock.callAfter(nullptr, 20, [&] {
            ++other;
            drop.reset(); // destroying the handle cancels
        });
        clock.advance(200);
        QCOMPARE(self, 2);
        QCOMPARE(dropped, 1);
        QCOMPARE(other, 1);
        QCOMPARE(clock.pendingTimers(), 0);
    }

    void timersOfADestroyedContextNeverFire() {
        FakeClock clock;
        int fired = 0;
        auto context = std::make_unique<QObject>();
        auto timer = clock.startTimer(context.get(), 10, true, [&] { ++fired; });
        clock.callAfter(context.get(), 10, [&] { ++fired; });
        QCOMPARE(clock.pendingTimers(), 2);
        // Destroying the context removes both of its timers at once, before any time passes.
        context.reset();
        QCOMPARE(clock.pendingTimers(), 0);
        clock.advance(100);
        QCOMPARE(fired, 0);
    }

    void sleepResumesWhenTheClockReachesItsTime() {
        FakeClock clock;
        auto marks = std::make_shared<int>(0);
        // The 200 ms sleep, started second, resumes first: marks is 1 at 200 and 2 at 500 (199 + 1
        // + 300).
        sleepThenMark(clock, 500, marks);
        sleepThenMark(clock, 200, marks);
        clock.advance(199);
        QCOMPARE(*marks, 0);
        clock.advance(1);
        QCOMPARE(*marks, 1);
        clock.advance(300);
        QCOMPARE(*marks, 2);
    }

    void systemClockTimersRunOnTheEventLoop() {
        // Zero intervals only: no real waiting.
        SystemClock clock;
        int once = 0, repeat = 0;
        auto single = clock.startTimer(nullptr, 0, false, [&] { ++once; });
        std::unique_ptr<ClockTimer> repeating;
        repeating = clock.startTimer(nullptr, 0, true, [&] {
            if (++repeat == 3)
                repeating->stop();
        });
        auto marks = std::make_shared<int>(0);
        sleepThenMark(clock, 0, marks);
        QDeadlineTimer bound(30000); // a bound for a stuck loop, not a timing assertion
        // Each round waits at most 20 ms for events and stops once every count has reached its
        // target.
        while ((once < 1 || repeat < 3 || *marks < 1) && !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        QCOMPARE(once, 1);
        QCOMPARE(repeat, 3);
        QCOMPARE(*marks, 1);
        QVERIFY(!single->isActive());
        QVERIFY(!repeating->isActive());
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
