#include "services/usage_tracker.h"

#include "core/json.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"

#include <QRegularExpression>
#include <algorithm>

namespace lumavo {

namespace {

enum class ReadState { Ok, Malformed, Unreadable };

// The stored days, telling a value it could not make sense of from a store it could not read.
ReadState readDays(QSet<QString>& out, QString& raw) {
    out.clear();
    try {
        auto& prefs = Platform::prefs();
        auto text = prefs.getString(UsageTracker::storeKey());
        if (!text) {
            return prefs.contains(UsageTracker::storeKey()) ? ReadState::Malformed : ReadState::Ok;
        }
        raw = *text;
        if (text->isEmpty())
            return ReadState::Ok;
        auto list = parseJson(text->toUtf8());
        if (!list || !list->is_array())
            return ReadState::Malformed;
        for (const auto& item : *list)
            out.insert(jsonValueText(item));
        return ReadState::Ok;
    } catch (const std::exception&) {
        out.clear();
        return ReadState::Unreadable;
    }
}

} // namespace

QString UsageTracker::storeKey() {
    return QStringLiteral("app_open_days_v1");
}

QString UsageTracker::_fmt(const QDate& date) {
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<QSet<QString>> UsageTracker::_read() {
    QSet<QString> days;
    QString raw;
    readDays(days, raw);
    co_return days;
}

QCoro::Task<void> UsageTracker::recordOpen() {
    try {
        const QString today = _fmt(Platform::clock().now().date());
        QSet<QString> days;
        QString raw;
        const ReadState state = readDays(days, raw);
        // Writing after a failed read would replace the whole history with today alone.
        if (state == ReadState::Unreadable || days.contains(today))
            co_return;
        if (state == ReadState::Malformed) {
            // Keep whatever days can still be found in a damaged list.
            static const QRegularExpression dayPattern(QStringLiteral("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
            for (auto it = dayPattern.globalMatch(raw); it.hasNext();)
                days.insert(it.next().captured());
        }
        days.insert(today);
        QStringList sorted(days.begin(), days.end());
        std::sort(sorted.begin(), sorted.end());
        if (sorted.size() > kMaxDays)
            sorted.erase(sorted.begin(), sorted.end() - kMaxDays);
        Json list = Json::array();
        for (const QString& d : sorted)
            list.push_back(toStd(d));
        Platform::prefs().setString(storeKey(), QString::fromUtf8(dumpCompact(list)));
    } catch (const std::exception&) {
        // An unrecorded day only shortens the streak.
    }
}

QCoro::Task<int> UsageTracker::streakDays() {
    try {
        const QSet<QString> days = co_await _read();
        if (days.isEmpty())
            co_return 0;
        // Calendar steps: a day is not always 24 hours long where the clocks change.
        QDate d = Platform::clock().now().date();
        if (!days.contains(_fmt(d)))
            d = d.addDays(-1);
        int count = 0;
        while (d.isValid() && days.contains(_fmt(d))) {
            ++count;
            d = d.addDays(-1);
        }
        co_return count;
    } catch (const std::exception&) {
        co_return 0;
    }
}

} // namespace lumavo
