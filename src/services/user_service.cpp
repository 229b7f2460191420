#include "services/user_service.h"

#include "core/text_util.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/sync_service.h"

#include <cmath>
#include <limits>

namespace lumavo {

namespace {

// The stored count; a damaged value that still reads as a whole number is kept rather than reset.
qint64 storedCount(const PrefValue& value) {
    if (const auto* i = std::get_if<qint64>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value)) {
        if (std::isfinite(*d) && std::floor(*d) == *d && std::fabs(*d) < 9.0e18)
            return qint64(*d);
        return 0;
    }
    if (const auto* s = std::get_if<QString>(&value)) {
        bool ok = false;
        const qint64 n = text::trimmed(*s).toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

} // namespace

QString UserService::devotionalDaysKey() {
    return QStringLiteral("devotional_days");
}

QCoro::Task<void> UserService::logout() {
    // First, so that a sync exchange under way sends nothing more with the token being removed.
    SyncService::_instance().endRun();
    co_await AccessService::clearLocalAuth();
}

QCoro::Task<void> UserService::incrementDevotionalDays() {
    auto& prefs = Platform::prefs();
    const auto stored = prefs.get(devotionalDaysKey());
    const qint64 current = stored ? storedCount(*stored) : 0;
    const qint64 next = current < std::numeric_limits<qint64>::max() ? current + 1 : current;
    prefs.setInt(devotionalDaysKey(), next);
    co_return;
}

} // namespace lumavo
