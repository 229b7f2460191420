/*
 * Keeps a list of timers measured against a monotonic counter that starts at 1,000,000 and moves
 * only in advance(). advance() fires each due timer in order of due time, with ties going to the
 * one queued first, and moves wall time by the same steps. A timer is dropped when its context
 * object dies or its shared stopped flag is set. startTimer hands back a handle that shares that
 * flag.
 */
#include "support/fake_clock.h"

#include <algorithm>

namespace lumavo::test {

namespace {
class FakeClockTimer : public ClockTimer {
public:
    // The flag is shared with the queued entry, so stopping or destroying the handle retires the
    // timer.
    explicit FakeClockTimer(std::shared_ptr<bool> stopped) : m_stopped(std::move(stopped)) {}
    ~FakeClockTimer() override { *m_stopped = true; }
    void stop() override { *m_stopped = true; }
    // The clock sets the flag when a one-shot timer has fired.
    bool isActive() const override { return !*m_stopped; }

private:
    std::shared_ptr<bool> m_stopped;
};
} // namespace

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

void FakeClock::callAfter(QObject* context, int ms, std::function<void()> fn) {
    // Negative delays count as zero. hadContext records whether a context was given, so a null
    // context is not taken for a destroyed one.
    m_timers.push_back(
        {m_mono + std::max(ms, 0), m_seq++, 0, context, context != nullptr, nullptr, std::move(fn)});
}

std::unique_ptr<ClockTimer> FakeClock::startTimer(QObject* context, int ms, bool repeating,
                                                  std::function<void()> fn) {
    auto stopped = std::make_shared<bool>(false);
    // A repeating interval is at least 1 ms; otherwise advance() would refire it forever without
    // time moving.
    const qint64 interval = repeating ? std::max(ms, 1) : 0;
    m_timers.push_back({m_mono + (repeating ? interval : std::max(ms, 0)), m_seq++, interval, context,
                        context != nullptr, stopped, std::move(fn)});
    return std::make_unique<FakeClockTimer>(stopped);
}

void FakeClock::advance(qint64 ms) {
    const qint64 target = m_mono + ms;
    for (;;) {
        // Dead timers are purged before each pick, so a function that stops another timer or
        // deletes its context keeps it from firing later in the same advance.
        std::erase_if(m_timers, [](const Timer& t) { return !t.live(); });
        auto due = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (due == m_timers.end() || due->due > target)
            break;
        Timer t = std::move(*due);
        m_timers.erase(due);
        // Wall time moves by the same amount as monotonic time, so an offset set with setNow() is
        // kept.
        m_now = m_now.addMSecs(t.due - m_mono);
        m_mono = t.due;
        if (t.interval > 0) {
            // Queued again before it runs, so the function may stop its own timer.
            m_timers.push_back(
                {t.due + t.interval, m_seq++, t.interval, t.context, t.hadContext, t.stopped, t.fn});
        } else if (t.stopped) {
            *t.stopped = true;
        }
        t.fn();
    }
    m_now = m_now.addMSecs(target - m_mono);
    m_mono = target;
}

int FakeClock::pendingTimers() const {
    return int(std::count_if(m_timers.begin(), m_timers.end(), [](const Timer& t) { return t.live(); }));
}

} // namespace lumavo::test
