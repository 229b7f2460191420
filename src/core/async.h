#pragma once

#include <QDebug>
#include <exception>
#include <qcoro/qcorotask.h>

namespace lumavo {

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
