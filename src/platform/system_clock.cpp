/*
 * Gives wall-clock time, epoch milliseconds and a monotonic count, and runs callbacks later
 * through Qt timers. A started timer lasts as long as its returned object; one tied to a context
 * object stops once that object is destroyed.
 */
#include "platform/clock.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

namespace lumavo {

namespace {
class QtClockTimer : public ClockTimer {
public:
    QtClockTimer(QObject* context, int ms, bool repeating, std::function<void()> fn)
        : m_context(context), m_hadContext(context != nullptr), m_fn(std::move(fn)) {
        m_timer.setSingleShot(!repeating);
        // Repeats get at least 1 ms (0 becomes 1); a single shot may use 0, and a negative delay
        // becomes 0.
        m_timer.setInterval(repeating ? std::max(ms, 1) : std::max(ms, 0));
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // A context given at start but since destroyed stops the timer instead of running the
            // callback; with no context the callback always runs.
            if (m_hadContext && !m_context) {
                m_timer.stop();
                return;
            }
            m_fn();
        });
        m_timer.start();
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive() && (!m_hadContext || m_context); }

private:
    QTimer m_timer;
    QPointer<QObject> m_context;
    bool m_hadContext;
    std::function<void()> m_fn;
};
} // namespace

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}
qint64 SystemClock::epochMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 SystemClock::monotonicMs() const {
    // Started on the first call, so readings count from the first use in the process, not from its
    // launch.
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void SystemClock::callAfter(QObject* context, int ms, std::function<void()> fn) {
    if (context)
        QTimer::singleShot(ms, context, std::move(fn));
    else
        QTimer::singleShot(ms, std::move(fn));
}

std::unique_ptr<ClockTimer> SystemClock::startTimer(QObject* context, int ms, bool repeating,
                                                    std::function<void()> fn) {
    return std::make_unique<QtClockTimer>(context, ms, repeating, std::move(fn));
}

} // namespace lumavo
