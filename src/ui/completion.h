#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace lumavo {

// A one-shot result that one coroutine awaits: the toolkit's awaitable widgets (pages, sheets, dialogs)
// hold one and complete it when they close.
//
//     Completion<int> done;            // held by the widget
//     co_return co_await done;         // in the coroutine that opened it
//     done.complete(2, [w] { w->deleteLater(); });
//
// complete() never resumes the waiter on the spot: the waiter runs from the event loop, so closing from a
// click handler or a destructor does not run the caller's code in the middle of it. `afterResume` runs
// right after the waiter has reached its next suspension, which lets a widget stay alive until then.
template <typename T> class Completion {
public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->value.has_value(); }

    // The first call wins; later ones are ignored.
    void complete(T value, std::function<void()> afterResume = {}) {
        if (m_state->value)
            return;
        m_state->value = std::move(value);
        auto run = [state = m_state, after = std::move(afterResume)] {
            if (auto waiter = std::exchange(state->waiter, {}))
                waiter.resume();
            if (after)
                after();
        };
        if (QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(run), Qt::QueuedConnection);
        else
            run();
    }

    auto operator co_await() const noexcept {
        struct Awaiter {
            std::shared_ptr<typename Completion::State> state;
            // A value set before the await is taken at once; otherwise the queued run resumes us.
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> h) noexcept { state->waiter = h; }
            T await_resume() { return *state->value; }
        };
        return Awaiter{m_state};
    }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

// Completes on a later turn of the event loop, after what is already queued (a repaint, a click), so a
// coroutine that awaits it lets the window breathe between two long steps.
inline Completion<std::monostate> nextTurn() {
    Completion<std::monostate> turn;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [turn]() mutable { turn.complete({}); }, Qt::QueuedConnection);
    else
        turn.complete({});
    return turn;
}

} // namespace lumavo
