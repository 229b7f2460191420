#pragma once

#include <QDate>
#include <QSet>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The days on which the app was opened, and the reading streak the home page shows.
class UsageTracker {
public:
    UsageTracker() = delete;

    static constexpr int kMaxDays = 730;
    static QString storeKey(); // "app_open_days_v1"

    // Adds today to the opened days. Never throws.
    static QCoro::Task<void> recordOpen();
    // Consecutive opened days ending today, or yesterday when today is not (yet) among them. Never throws.
    static QCoro::Task<int> streakDays();
    // The stored days as texts; empty when missing, malformed or unreadable. Never throws.
    static QCoro::Task<QSet<QString>> _read();
    // "yyyy-MM-dd" in ASCII digits.
    static QString _fmt(const QDate& date);
};

} // namespace lumavo
