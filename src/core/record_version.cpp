/*
 * Creates, serialises and reads back single record versions. make() pairs the text with a
 * brace-free UUID and a local-time stamp, and toJson() and fromJson() map the three fields to JSON
 * members of the same names.
 */
#include "core/record_version.h"

#include "core/json.h"

#include <QUuid>

namespace lumavo {

RecordVersion RecordVersion::make(const QString& text, const QDateTime& at) {
    return {QUuid::createUuid().toString(QUuid::WithoutBraces), text, stamp(at)};
}

Json RecordVersion::toJson() const {
    Json out = Json::object();
    out["id"] = toStd(id);
    out["text"] = toStd(text);
    out["createdAt"] = toStd(createdAt);
    return out;
}

RecordVersion RecordVersion::fromJson(const Json& map) {
    const auto member = [&map](const char* name) {
        // A map that is not an object gives empty text for every field instead of failing.
        if (!map.is_object())
            return QString();
        auto it = map.find(name);
        return it == map.end() ? QString() : jsonValueText(*it);
    };
    return {member("id"), member("text"), member("createdAt")};
}

QString RecordVersion::stamp(const QDateTime& at) {
    // Converted first, so a time given in UTC is written in the device's own zone.
    const QDateTime local = at.toLocalTime();
    const QDate d = local.date();
    const QTime t = local.time();
    // QDateTime keeps milliseconds only, so the optional microsecond digits never appear.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(),
                             t.minute(), t.second(), t.msec());
}

} // namespace lumavo
