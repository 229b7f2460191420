#pragma once

#include "core/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace lumavo {

// The prayer list as stored: a JSON array of objects {"id", "title", "detail", "createdAt", "status",
// "answeredAt"}, newest first. Only the status "answered" counts as answered.
class PrayerItems {
public:
    PrayerItems() = delete;

    // The object elements of a stored array, in order; anything else (no text, bad JSON, not an array) is
    // an empty list.
    static QList<Json> decode(const std::optional<QString>& stored);
    static QString encode(const QList<Json>& items);

    static Json make(const QString& title, const QString& detail, qint64 epochMs, const QString& createdAt);
    static bool isAnswered(const Json& item);
    // Answered with the time `now`, or back to ongoing without "answeredAt".
    static Json toggled(Json item, const QString& now);
    // A member as text: a string as it is, anything else "".
    static QString text(const Json& item, const char* member);
    // The date part (first 10 units) of a time member; "" when absent or shorter.
    static QString shownDate(const Json& item, const char* member);
    // Where the element shown at `position` as `value` is now: that position when it still holds the
    // value, else the first element equal to it, else -1.
    static qsizetype locate(const QList<Json>& items, qsizetype position, const Json& value);
};

} // namespace lumavo
