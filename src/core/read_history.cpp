/*
 * parse turns a reply body into read keys with epoch times, and merged folds such entries into a
 * stored read map through ReadMap::keepEarliest and encodes it again. The two steps are
 * independent: the caller passes the entries from parse to merged.
 */
#include "core/read_history.h"

#include "core/iso_time.h"
#include "core/json.h"
#include "core/read_key.h"

#include <utility>

namespace lumavo {

std::optional<ReadHistory::Items> ReadHistory::parse(const QByteArray& body) {
    const auto reply = parseJsonObject(body);
    if (!reply)
        return std::nullopt;
    Items out;
    const auto items = reply->find("items");
    if (items == reply->end() || items->is_null() || (items->is_array() && items->empty()))
        return out;
    if (!items->is_array())
        return std::nullopt;
    // none turns false for any non-empty list, even when every item is then skipped.
    out.none = false;
    out.entries.reserve(qsizetype(items->size()));
    for (const Json& item : *items) {
        if (!item.is_object())
            continue;
        const auto field = [&item](const char* name) {
            const auto it = item.find(name);
            // Stage and section go through jsonValueText, while read_at must be a JSON string.
            return it == item.end() ? QString() : jsonValueText(*it);
        };
        const QString stage = field("stage");
        const QString section = field("section");
        if (stage.isEmpty() || section.isEmpty())
            continue;
        const auto readAt = jsonString(item, "read_at");
        // A date-time in the form the service writes: a date alone or a blank for the "T" is skipped.
        const bool dateTime = readAt && readAt->size() > 10 && readAt->at(10) == u'T';
        const auto ms = dateTime ? IsoTime::toEpochMs(*readAt) : std::nullopt;
        if (!ms)
            continue;
        out.entries.append({ReadKey::make(stage, section), *ms});
    }
    return out;
}

QString ReadHistory::merged(const std::optional<QString>& base, const QList<ReadMap::Entry>& entries) {
    // A missing base decodes as an empty map, so new keys land in the order of the entries.
    ReadMap map = ReadMap::decode(base.value_or(QStringLiteral("{}")));
    for (const auto& [key, ms] : entries)
        map.keepEarliest(key, ms);
    return map.encode();
}

} // namespace lumavo
