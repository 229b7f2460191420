#include "support/fake_clock.h"

#include <algorithm>

namespace lumavo::test {

FakeClock::FakeClock(QDateTime start) : m_now(std::move(start)) {}

void FakeClock::callAfter(QObject* context, int ms, std::function<void()> fn) {
    m_timers.push_back({m_mono + std::max(ms, 0), m_seq++, context, context != nullptr, std::move(fn)});
}

void FakeClock::advance(qint64 ms) {
    const qint64 target = m_mono + ms;
    for (;;) {
        auto due = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (due == m_timers.end() || due->due > target)
            break;
        Timer t = std::move(*due);
        m_timers.erase(due);
        m_now = m_now.addMSecs(t.due - m_mono);
        m_mono = t.due;
        if (!t.hadContext || t.context)
            t.fn();
    }
    m_now = m_now.addMSecs(target - m_mono);
    m_mono = target;
}

int FakeClock::pendingTimers() const {
    return int(std::count_if(m_timers.begin(), m_timers.end(),
                             [](const Timer& t) { return !t.hadContext || t.context; }));
}

} // namespace lumavo::test
