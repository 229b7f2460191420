#include "platform/clock.h"

#include <QElapsedTimer>
#include <QTimer>

namespace lumavo {

QDateTime SystemClock::now() const {
    return QDateTime::currentDateTime();
}
qint64 SystemClock::epochMs() const {
    return QDateTime::currentMSecsSinceEpoch();
}

qint64 SystemClock::monotonicMs() const {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

void SystemClock::callAfter(QObject* context, int ms, std::function<void()> fn) {
    QTimer::singleShot(ms, context, std::move(fn));
}

} // namespace lumavo
