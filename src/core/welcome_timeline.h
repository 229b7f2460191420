#pragma once

#include <QDateTime>
#include <QString>

namespace lumavo {

// The welcome screen's arithmetic: its staged timeline (t in milliseconds since the screen started), the
// ease-out curve, the countdown and the numbers it writes.
class WelcomeTimeline {
public:
    WelcomeTimeline() = delete;

    static constexpr qint64 kBootMs = 3200;
    static constexpr qint64 kRoadCycleMs = 26400;
    static constexpr qint64 kPulseMs = 1800;

    // (t - start) / duration, clamped to 0..1.
    static double stage(double t, double start, double duration);
    // The CSS ease-out curve, cubic-bezier(0, 0, 0.58, 1).
    static double easeOut(double p);
    // ease-out of stage().
    static double eased(double t, double start, double duration) {
        return easeOut(stage(t, start, duration));
    }
    // The hint's breathing value 0..1..0, one way in kPulseMs.
    static double pulse(qint64 elapsedMs);
    // x mod m taken non-negative.
    static double positiveMod(double x, double m);

    // 2148 -> "2,148"; 218 stays.
    static QString fmtNum(qint64 n);
    // A leading "0" below 10, otherwise the plain number.
    static QString pad(qint64 n);

    struct Countdown {
        qint64 days = 0, hours = 0, minutes = 0, seconds = 0;
        bool operator==(const Countdown&) const = default;
    };
    // The time left until the next class (5 December 2026, 14:00 local), zero once it has passed.
    static QDateTime target();
    static Countdown remaining(const QDateTime& now);
};

} // namespace lumavo
