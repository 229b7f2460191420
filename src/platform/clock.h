#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lumavo {

// A running timer of a Clock. Stopping it, or destroying the handle, means its function is not called again.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
};

// Time and timers, injected so tests run on a clock they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;      // local time
    virtual qint64 epochMs() const = 0;     // wall clock, ms since the Unix epoch
    virtual qint64 monotonicMs() const = 0; // for elapsed times; never goes back
    // Calls fn once after ms, unless context is destroyed first.
    virtual void callAfter(QObject* context, int ms, std::function<void()> fn) = 0;
    // Calls fn after ms, and every ms after that when repeating (at least 1 ms apart), until the handle is
    // stopped or destroyed, or context is destroyed.
    virtual std::unique_ptr<ClockTimer> startTimer(QObject* context, int ms, bool repeating,
                                                   std::function<void()> fn) = 0;
    // Resumes the awaiting coroutine after ms on this clock. The awaiter must keep what it touches alive, or
    // check its life token when it resumes.
    QCoro::Task<void> sleep(int ms);
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 epochMs() const override;
    qint64 monotonicMs() const override;
    void callAfter(QObject* context, int ms, std::function<void()> fn) override;
    std::unique_ptr<ClockTimer> startTimer(QObject* context, int ms, bool repeating,
                                           std::function<void()> fn) override;
};

} // namespace lumavo
