/*
 * Builds Clock::sleep on callAfter: the awaiter always suspends, and with no context object
 * nothing can stop it from resuming.
 */
#include "platform/clock.h"

#include <coroutine>

namespace lumavo {

namespace {
struct SleepAwaiter {
    Clock& clock;
    int ms;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) {
        clock.callAfter(nullptr, ms, [h] { h.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<void> Clock::sleep(int ms) {
    co_await SleepAwaiter{*this, ms};
}

} // namespace lumavo
