#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <exception>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo::test {

// Runs a task to its end and returns its value, rethrowing its exception. Use this rather than
// QCoro::waitFor, which never returns when the task throws (QCoro 0.8).
template <typename T> T runTask(QCoro::Task<T> task, int maxMs = 60000) {
    struct State {
        std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
        std::exception_ptr error;
        bool done = false;
    };
    auto state = std::make_shared<State>();
    auto runner = [](QCoro::Task<T> t, std::shared_ptr<State> s) -> QCoro::Task<void> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(t);
                s->value = true;
            } else {
                s->value = co_await std::move(t);
            }
        } catch (...) {
            s->error = std::current_exception();
        }
        s->done = true;
    };
    runner(std::move(task), state);
    QDeadlineTimer deadline(maxMs);
    while (!state->done) {
        if (deadline.hasExpired())
            qFatal("runTask: the task did not finish");
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    if (state->error)
        std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace lumavo::test
