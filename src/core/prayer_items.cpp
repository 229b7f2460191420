/*
 * Reads, writes and edits the stored prayer list as JSON objects. decode and encode convert
 * between the stored text and a list, make and toggled return item objects, and locate finds an
 * item again after the list may have changed.
 */
#include "core/prayer_items.h"

namespace lumavo {

QList<Json> PrayerItems::decode(const std::optional<QString>& stored) {
    QList<Json> out;
    // Missing or empty text returns before any parsing.
    if (!stored || stored->isEmpty())
        return out;
    const auto parsed = parseJson(stored->toUtf8());
    if (!parsed || !parsed->is_array())
        return out;
    // Elements that are not objects are dropped here, so an encode after a decode leaves them out
    // of storage.
    for (const Json& e : *parsed)
        if (e.is_object())
            out.append(e);
    return out;
}

QString PrayerItems::encode(const QList<Json>& items) {
    Json array = Json::array();
    for (const Json& e : items)
        array.push_back(e);
    return QString::fromUtf8(dumpCompact(array));
}

Json PrayerItems::make(const QString& title, const QString& detail, qint64 epochMs,
                       const QString& createdAt) {
    Json item = Json::object();
    // The id is epochMs written as decimal text.
    item["id"] = std::to_string(epochMs);
    item["title"] = toStd(title);
    item["detail"] = toStd(detail);
    item["createdAt"] = toStd(createdAt);
    item["status"] = "active";
    return item;
}

bool PrayerItems::isAnswered(const Json& item) {
    // A missing status, or one that is not a string, counts as ongoing like any other value.
    return text(item, "status") == QStringLiteral("answered");
}

// The item is taken by value, so the caller's object is untouched, and the changed copy is
// returned.
Json PrayerItems::toggled(Json item, const QString& now) {
    if (isAnswered(item)) {
        item["status"] = "active";
        item.erase("answeredAt");
    } else {
        item["status"] = "answered";
        item["answeredAt"] = toStd(now);
    }
    return item;
}

QString PrayerItems::text(const Json& item, const char* member) {
    return jsonString(item, member).value_or(QString());
}

QString PrayerItems::shownDate(const Json& item, const char* member) {
    const QString t = text(item, member);
    return t.size() < 10 ? QString() : t.left(10);
}

qsizetype PrayerItems::locate(const QList<Json>& items, qsizetype position, const Json& value) {
    // The shown position is checked first for a cheap hit. Otherwise a full-equality scan runs,
    // and among equal elements the first one wins.
    if (position >= 0 && position < items.size() && items[position] == value)
        return position;
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i] == value)
            return i;
    return -1;
}

} // namespace lumavo
