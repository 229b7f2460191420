#pragma once

#include <QDebug>
#include <exception>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Tells a coroutine whether the object that started it still exists. The owner resets its token first
// thing in its destructor; a coroutine takes a watch before its first wait and checks it after every one:
//
//     const LifeToken::Watch life = m_life.watch();
//     const Data data = co_await load();
//     if (!life.alive())
//         co_return;
//
// A QPointer is too late for this: it clears only in ~QObject, after the subclass's members are gone, and
// QCoro 0.8 can resume a waiter inside the destructor (a dialog or sheet that closes with its parent).
class LifeToken {
public:
    // A weak handle: copies are cheap and never keep the owner alive. A default watch is never alive.
    class Watch {
    public:
        Watch() = default;
        bool alive() const { return !m_token.expired(); }

    private:
        friend class LifeToken;
        explicit Watch(std::weak_ptr<const int> token) : m_token(std::move(token)) {}
        std::weak_ptr<const int> m_token;
    };

    LifeToken() = default;
    // One owner each: a copy would keep the original's watches alive after it is gone.
    LifeToken(const LifeToken&) = delete;
    LifeToken& operator=(const LifeToken&) = delete;

    Watch watch() const { return Watch(m_token); }
    // Every watch taken reports the owner gone from now on.
    void reset() { m_token.reset(); }

private:
    std::shared_ptr<const int> m_token = std::make_shared<const int>(0);
};

namespace detail {
template <typename T> QCoro::Task<void> runDetached(QCoro::Task<T> task, const char* what) {
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        qDebug().noquote() << what << "failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << what << "failed";
    }
}
} // namespace detail

// Starts work without waiting for it; every failure is caught and written to the debug console.
template <typename T> void detach(QCoro::Task<T> task, const char* what) {
    detail::runDetached(std::move(task), what);
}

} // namespace lumavo
