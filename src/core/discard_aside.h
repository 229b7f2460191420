#pragma once

#include <QThreadPool>
#include <memory>
#include <utility>

namespace lumavo {

// Frees `value` on `pool` rather than here: a map of a hundred thousand entries takes the UI thread tens
// of milliseconds to free. What `value` shares must be safe to release from another thread (Qt's
// implicitly shared types are); the pool waits for the work as it goes.
template <typename T> void discardAside(QThreadPool* pool, T value) {
    auto held = std::make_shared<T>(std::move(value));
    pool->start([held = std::move(held)]() mutable { held.reset(); });
}

} // namespace lumavo
