#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

namespace lumavo {

// One run of an operation at a time: a caller that comes while a run is in flight awaits that run and gets
// its result (or its exception) instead of starting a second one. Once a run has ended the next caller
// starts a new run.
//
//     SharedFlight<QString> flight;                       // kept in the platform's state
//     co_return co_await flight.run([] { return mint(); });
//
// The waiters are resumed from the event loop, never inside the run that finished. The flight may go (a
// new platform context) while a run is in flight: the run and its waiters keep what they need themselves.
template <typename T> class SharedFlight {
public:
    bool inFlight() const { return *m_slot != nullptr; }

    // `start` returns the task of one run; it is called only when no run is in flight.
    template <typename Start> QCoro::Task<T> run(Start start) {
        if (std::shared_ptr<Run> current = *m_slot)
            return join(std::move(current));
        auto fresh = std::make_shared<Run>();
        *m_slot = fresh;
        return lead(m_slot, std::move(fresh), start());
    }

private:
    struct Run {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiters;
    };
    using Slot = std::shared_ptr<std::shared_ptr<Run>>;

    struct Awaiter {
        std::shared_ptr<Run> run;
        bool await_ready() const noexcept { return run->done; }
        void await_suspend(std::coroutine_handle<> h) { run->waiters.push_back(h); }
        void await_resume() const noexcept {}
    };

    static T outcome(const Run& run) {
        if (run.error)
            std::rethrow_exception(run.error);
        return *run.value;
    }

    static QCoro::Task<T> join(std::shared_ptr<Run> run) {
        Awaiter waiting{run};
        co_await waiting;
        co_return outcome(*run);
    }

    static QCoro::Task<T> lead(Slot slot, std::shared_ptr<Run> run, QCoro::Task<T> task) {
        try {
            run->value = co_await std::move(task);
        } catch (...) {
            run->error = std::current_exception();
        }
        run->done = true;
        if (*slot == run)
            slot->reset();
        auto resume = [run] {
            for (std::coroutine_handle<> h : std::exchange(run->waiters, {}))
                h.resume();
        };
        if (!run->waiters.empty()) {
            if (QCoreApplication::instance())
                QMetaObject::invokeMethod(QCoreApplication::instance(), resume, Qt::QueuedConnection);
            else
                resume();
        }
        co_return outcome(*run);
    }

    Slot m_slot = std::make_shared<std::shared_ptr<Run>>();
};

} // namespace lumavo
