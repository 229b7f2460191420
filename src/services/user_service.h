#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The log-out that keeps personal content, and the count of completed daily verses.
class UserService {
public:
    UserService() = delete;

    static QString devotionalDaysKey(); // "devotional_days"

    // Removes the login from this device; everything else stays.
    static QCoro::Task<void> logout();
    // Removes the login and clears the whole preferences store (settings, caches, the read map, every
    // personal record); the device id, the dark-mode flag and downloaded recordings stay. Then the copies
    // that services keep of stored values are read again: the reader settings (aligned with `isDark`), the
    // forced-update gate and the read log's copy of it. A store that cannot be cleared throws StoreError.
    static QCoro::Task<void> logoutClearingAll(bool isDark);
    // Adds 1 to the completed-verse count. A failing store throws StoreError.
    static QCoro::Task<void> incrementDevotionalDays();
};

} // namespace lumavo
