/*
 * Stateless helpers for the welcome screen. stage() turns a time in milliseconds into 0..1
 * progress over a window, and easeOut() bends that progress through one cached Bezier curve.
 * pulse() folds elapsed time into a triangle wave, and remaining() splits the time left before
 * target() into whole units. fmtNum() and pad() format the numbers shown.
 */
#include "core/welcome_timeline.h"

#include <QEasingCurve>
#include <QPointF>
#include <algorithm>
#include <cmath>

namespace lumavo {

// t = 500, start = 200, duration = 600 gives 0.5; before start it stays 0, and from start +
// duration on it stays 1.
double WelcomeTimeline::stage(double t, double start, double duration) {
    return std::clamp((t - start) / duration, 0.0, 1.0);
}

double WelcomeTimeline::easeOut(double p) {
    // cubic-bezier(0, 0, 0.58, 1): one cubic segment from (0,0) to (1,1).
    static const QEasingCurve curve = [] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        return c;
    }();
    return curve.valueForProgress(std::clamp(p, 0.0, 1.0));
}

double WelcomeTimeline::positiveMod(double x, double m) {
    const double r = std::fmod(x, m);
    return r < 0 ? r + m : r;
}

// With kPulseMs = 1800, 2700 ms gives phase 1.5 and value 0.5, and 3600 ms wraps to phase 0 and
// value 0.
double WelcomeTimeline::pulse(qint64 elapsedMs) {
    const double phase = positiveMod(double(elapsedMs), 2.0 * kPulseMs) / kPulseMs; // 0..2
    return phase <= 1 ? phase : 2 - phase;
}

// A comma goes before each digit that starts a group of three counted from the end, but never
// straight after the minus sign: -123456 gives "-123,456".
QString WelcomeTimeline::fmtNum(qint64 n) {
    const QString digits = QString::number(n);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && digits[i - 1] != u'-' && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QString WelcomeTimeline::pad(qint64 n) {
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

QDateTime WelcomeTimeline::target() {
    return QDateTime(QDate(2026, 12, 5), QTime(14, 0));
}

// Once the target has passed the difference is negative and is held at 0; 90061 s left gives 1
// day, 1 hour, 1 minute, 1 second.
WelcomeTimeline::Countdown WelcomeTimeline::remaining(const QDateTime& now) {
    const qint64 ms = std::max<qint64>(0, now.msecsTo(target()));
    const qint64 s = ms / 1000;
    return {s / 86400, (s / 3600) % 24, (s / 60) % 60, s % 60};
}

} // namespace lumavo
