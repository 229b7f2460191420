#pragma once

#include "platform/clock.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace lumavo::test {

// A clock that moves only when the test says; timers fire during advance().
class FakeClock : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 1), QTime(9, 0, 0)));

    QDateTime now() const override { return m_now; }
    qint64 epochMs() const override { return m_now.toMSecsSinceEpoch(); }
    qint64 monotonicMs() const override { return m_mono; }
    void callAfter(QObject* context, int ms, std::function<void()> fn) override;
    std::unique_ptr<ClockTimer> startTimer(QObject* context, int ms, bool repeating,
                                           std::function<void()> fn) override;

    // Moves wall and monotonic time on, firing due timers in order (a repeating timer as often as it falls
    // due within the step).
    void advance(qint64 ms);
    // Sets the wall clock alone (as a user changing the system time would); timers stay.
    void setNow(const QDateTime& t) { m_now = t; }
    // Timers still to fire: not stopped, their context alive.
    int pendingTimers() const;

private:
    struct Timer {
        qint64 due;
        quint64 seq;
        qint64 interval; // 0 = once
        QPointer<QObject> context;
        bool hadContext;
        std::shared_ptr<bool> stopped; // shared with the handle; null for callAfter
        std::function<void()> fn;
        bool live() const { return (!hadContext || context) && !(stopped && *stopped); }
    };
    QDateTime m_now;
    qint64 m_mono = 1'000'000;
    quint64 m_seq = 0;
    std::vector<Timer> m_timers;
};

} // namespace lumavo::test
