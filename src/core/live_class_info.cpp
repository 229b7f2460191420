/*
 * Reads a live class from a service or cache object, writes it back in the cache's form, and works
 * out its display state from status and times. Reading accepts alternative key names and missing
 * members but rejects text or flag members of the wrong type. Times are brought to UTC or kept
 * local so that what isoText writes, time() reads back. statusText and statusColor both ask isLive
 * before isEnded.
 */
#include "core/live_class_info.h"

#include "core/iso_time.h"
#include "core/json.h"

namespace lumavo {

namespace {

// The first of the keys that is present and not null; null when none is.
const Json* member(const Json& object, std::initializer_list<const char*> keys) {
    // A null earlier key falls through: {"class_id": null, "id": "7"} gives "7".
    for (const char* key : keys) {
        auto it = object.find(key);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

// A text member: the fallback when absent, nullopt (unreadable) when it is not a string.
std::optional<QString> text(const Json& object, std::initializer_list<const char*> keys,
                            const QString& fallback = {}) {
    const Json* value = member(object, keys);
    if (!value)
        return fallback;
    if (!value->is_string())
        return std::nullopt;
    return toQString(value->get<std::string>());
}

// Unlike text(), a missing, non-string or unparsable time only leaves the member empty; it never
// rejects the class.
std::optional<QDateTime> time(const Json& object, std::initializer_list<const char*> keys) {
    const Json* value = member(object, keys);
    if (!value || !value->is_string())
        return std::nullopt;
    std::optional<QDateTime> t = IsoTime::parse(toQString(value->get<std::string>()));
    if (t && t->timeSpec() != Qt::LocalTime) {
        t = t->toUTC(); // an offset time becomes the same instant in UTC
        // The cache writes it in that form, which reads back only with a year from 1 to 9999; outside
        // them it is as good as unparsable.
        if (const int year = t->date().year(); year < 1 || year > 9999)
            return std::nullopt;
    }
    return t;
}

Json timeJson(const std::optional<QDateTime>& t) {
    // A missing time is written as null, which member() treats as absent, so it reads back as
    // missing.
    return t ? Json(toStd(LiveClassInfo::isoText(*t))) : Json();
}

} // namespace

std::optional<LiveClassInfo> LiveClassInfo::fromJson(const Json& object) {
    if (!object.is_object())
        return std::nullopt;
    LiveClassInfo c;
    const auto classId = text(object, {"class_id", "id"});
    const auto title = text(object, {"title"});
    const auto hostId = text(object, {"host_id", "teacher"});
    const auto status = text(object, {"status"}, QStringLiteral("scheduled"));
    const auto stageId = text(object, {"stage_id"});
    const auto sectionId = text(object, {"section_id"});
    if (!classId || !title || !hostId || !status || !stageId || !sectionId)
        return std::nullopt;
    c.classId = *classId;
    c.title = *title;
    c.hostId = *hostId;
    c.status = *status;
    c.stageId = *stageId;
    c.sectionId = *sectionId;
    // An empty string still counts as a set URL, for which hasRecording() is false.
    if (const Json* url = member(object, {"recording_url"})) {
        if (!url->is_string())
            return std::nullopt;
        c.recordingUrl = toQString(url->get<std::string>());
    }
    if (const Json* host = member(object, {"is_host"})) {
        if (!host->is_boolean())
            return std::nullopt;
        c.isHost = host->get<bool>();
    }
    c.scheduledAt = time(object, {"scheduled_at", "start_time"});
    c.startedAt = time(object, {"started_at"});
    c.endedAt = time(object, {"ended_at", "end_time"});
    return c;
}

Json LiveClassInfo::toJson() const {
    Json o = Json::object();
    o["class_id"] = toStd(classId);
    o["title"] = toStd(title);
    o["host_id"] = toStd(hostId);
    o["scheduled_at"] = timeJson(scheduledAt);
    o["started_at"] = timeJson(startedAt);
    o["ended_at"] = timeJson(endedAt);
    o["status"] = toStd(status);
    o["recording_url"] = recordingUrl ? Json(toStd(*recordingUrl)) : Json();
    // fromJson never reads has_recording; hasRecording() recomputes it from recording_url.
    o["has_recording"] = hasRecording();
    o["is_host"] = isHost;
    o["stage_id"] = toStd(stageId);
    o["section_id"] = toStd(sectionId);
    return o;
}

bool LiveClassInfo::isLive(const QDateTime& now) const {
    if (status == u"live")
        return true;
    if (status == u"ended")
        return false;
    // Status wins over times, and startedAt over scheduledAt. The bounds are strict: with start
    // 10:00 and end 11:00, 10:30 is live but 10:00 and 11:00 are not.
    const std::optional<QDateTime> start = startedAt ? startedAt : scheduledAt;
    if (start && endedAt)
        return now > *start && now < *endedAt;
    if (start)
        return now > *start;
    return false;
}

bool LiveClassInfo::isEnded(const QDateTime& now) const {
    if (status == u"ended")
        return true;
    if (status == u"live")
        return false;
    // With no endedAt the scheduled time serves as the end. A class with only a past scheduled
    // time is then both ended here and live in isLive; statusText and statusColor test isLive
    // first, so it shows as live.
    const std::optional<QDateTime> end = endedAt ? endedAt : scheduledAt;
    return end && now > *end;
}

QString LiveClassInfo::statusText(const QDateTime& now) const {
    if (isLive(now))
        return QStringLiteral("进行中");
    if (isEnded(now))
        return hasRecording() ? QStringLiteral("已结束（有回放）") : QStringLiteral("已结束");
    return QStringLiteral("即将开始");
}

quint32 LiveClassInfo::statusColor(const QDateTime& now) const {
    if (isLive(now))
        return 0xFFF44336;
    if (isEnded(now))
        return hasRecording() ? 0xFF4CAF50 : 0xFFFF9800;
    return 0xFF2196F3;
}

QString LiveClassInfo::cardTime(const QDateTime& time) {
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString LiveClassInfo::isoText(const QDateTime& time) {
    // Milliseconds appear only when non-zero: 10:00:00.500 UTC gives "…T10:00:00.500Z", and
    // 10:00:00 gives "…T10:00:00Z".
    const QString pattern = time.time().msec() != 0 ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                    : QStringLiteral("yyyy-MM-ddTHH:mm:ss");
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(pattern);
    // An offset or zoned time is written as the same instant in UTC.
    return time.toUTC().toString(pattern) + u'Z';
}

} // namespace lumavo
