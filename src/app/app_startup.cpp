#include "app/app_startup.h"

#include "core/async.h"
#include "platform/platform.h"
#include "platform/secure_store.h"
#include "services/access_service.h"
#include "services/feedback_service.h"
#include "services/reader_settings.h"
#include "services/stats_service.h"
#include "services/usage_tracker.h"

#include <QDebug>

namespace lumavo {

namespace {
// Each step keeps its own failure: start-up goes on with that step's defaults.
template <typename T> QCoro::Task<void> guarded(QCoro::Task<T> step, const char* what) {
    try {
        co_await std::move(step);
    } catch (const std::exception& e) {
        qDebug().noquote() << "start-up:" << what << "failed:" << e.what();
    }
}

QCoro::Task<int> flushIgnoringFailure() {
    try {
        co_return co_await FeedbackService::flushPending();
    } catch (...) {
        co_return 0;
    }
}
} // namespace

QCoro::Task<bool> AppStartup::readDarkMode() {
    try {
        const auto stored = co_await Platform::secure().read(QStringLiteral("dark_mode"));
        co_return stored&&* stored == QLatin1String("true");
    } catch (const std::exception& e) {
        qDebug().noquote() << "start-up: dark-mode flag unreadable, starting light:" << e.what();
        co_return false;
    }
}

QCoro::Task<bool> AppStartup::run() {
    const bool isDark = co_await readDarkMode();
    co_await guarded(UsageTracker::recordOpen(), "usage");
    detach(flushIgnoringFailure(), "feedback flush");
    co_await guarded(StatsService::init(), "community counts");
    co_await guarded(AccessService::loadUpdateGate(), "update gate");
    co_await guarded(AccessService::ensureSectionCounts(), "section counts");
    // The self-update's stored gate loads here once the self-update exists.
    co_await guarded(ReaderSettings::instance().load(isDark), "reader settings");
    co_return isDark;
}

} // namespace lumavo
