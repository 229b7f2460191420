#pragma once

#include <QDateTime>
#include <QObject>
#include <functional>

namespace lumavo {

// Time and timers, injected so tests run on a clock they move themselves.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;      // local time
    virtual qint64 epochMs() const = 0;     // wall clock, ms since the Unix epoch
    virtual qint64 monotonicMs() const = 0; // for elapsed times; never goes back
    // Calls fn once after ms, unless context is destroyed first.
    virtual void callAfter(QObject* context, int ms, std::function<void()> fn) = 0;
};

class SystemClock : public Clock {
public:
    QDateTime now() const override;
    qint64 epochMs() const override;
    qint64 monotonicMs() const override;
    void callAfter(QObject* context, int ms, std::function<void()> fn) override;
};

} // namespace lumavo
