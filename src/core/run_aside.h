#pragma once

#include <QMetaObject>
#include <QObject>
#include <QThreadPool>
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <utility>

namespace lumavo {

// Runs `work` on `pool` and resumes the awaiting coroutine on `context`'s thread through a queued call,
// so the waiter never continues beside the UI thread and never on the turn it began. The result is
// empty when `work` threw. `work` must not touch what the UI thread owns (the platform context).
//
//     std::optional<int> n = co_await RunAside<int>(pool, this, [] { return count(); });
//
// The pool must outlive the work and `context` the queued resume: a pool that waits for its threads as it
// goes (a member beside the context) keeps both.
template <typename T> class RunAside {
public:
    RunAside(QThreadPool* pool, QObject* context, std::function<T()> work)
        : m_pool(pool), m_context(context), m_work(std::move(work)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // The awaiter lives in the suspended coroutine's frame until it is resumed, after the thread's
        // last touch of it.
        m_pool->start([this, waiting] {
            try {
                m_result.emplace(m_work());
            } catch (...) {
                m_result.reset();
            }
            QMetaObject::invokeMethod(
                m_context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    std::optional<T> await_resume() { return std::move(m_result); }

private:
    QThreadPool* m_pool;
    QObject* m_context;
    std::function<T()> m_work;
    std::optional<T> m_result;
};

} // namespace lumavo
