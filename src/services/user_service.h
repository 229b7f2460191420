#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The log-out that keeps personal content (clearing everything is LocalDataWipe), and the count of
// completed daily verses.
class UserService {
public:
    UserService() = delete;

    static QString devotionalDaysKey(); // "devotional_days"

    // Removes the login from this device and ends the sync run under way; everything else stays.
    static QCoro::Task<void> logout();
    // Adds 1 to the completed-verse count. A failing store throws StoreError.
    static QCoro::Task<void> incrementDevotionalDays();
};

} // namespace lumavo
