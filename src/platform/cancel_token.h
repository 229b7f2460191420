#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace lumavo {

// Stops a call from outside. Copies share one state, so the caller keeps a copy and the request
// carries another. Single-threaded, like everything on the UI thread.
class CancelToken {
public:
    CancelToken() : m_state(std::make_shared<State>()) {}
    void cancel() const;
    bool isCancelled() const { return m_state->cancelled; }

    // Calls fn once when cancelled (at once when already cancelled), unless unsubscribed first.
    int subscribe(std::function<void()> fn) const;
    void unsubscribe(int id) const;

private:
    struct State {
        bool cancelled = false;
        int nextId = 1;
        std::vector<std::pair<int, std::function<void()>>> listeners;
    };
    std::shared_ptr<State> m_state;
};

inline void CancelToken::cancel() const {
    if (m_state->cancelled)
        return;
    m_state->cancelled = true;
    // Moved out first: a listener may end the download, which unsubscribes.
    auto listeners = std::move(m_state->listeners);
    m_state->listeners.clear();
    for (auto& [id, fn] : listeners)
        fn();
}

inline int CancelToken::subscribe(std::function<void()> fn) const {
    if (m_state->cancelled) {
        fn();
        return 0;
    }
    const int id = m_state->nextId++;
    m_state->listeners.emplace_back(id, std::move(fn));
    return id;
}

inline void CancelToken::unsubscribe(int id) const {
    std::erase_if(m_state->listeners, [id](const auto& l) { return l.first == id; });
}

} // namespace lumavo
