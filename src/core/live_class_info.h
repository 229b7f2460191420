#pragma once

#include "core/json_util.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumavo {

// One class of the live-class list, as the service announces it and as the cache keeps it.
struct LiveClassInfo {
    QString classId;
    QString title;
    QString hostId; // shown as the teacher
    std::optional<QDateTime> scheduledAt;
    std::optional<QDateTime> startedAt;
    std::optional<QDateTime> endedAt;
    QString status = QStringLiteral("scheduled"); // the service says "scheduled", "live" or "ended"
    std::optional<QString> recordingUrl;
    bool isHost = false;
    QString stageId;
    QString sectionId;

    bool hasRecording() const { return recordingUrl && !recordingUrl->isEmpty(); }

    // The class of a service or cache object; nullopt when a text member is not a string or "is_host" not a
    // boolean. A missing or null member takes its fallback. A time is read only from a string: with "Z" or
    // an offset it is that instant in UTC, without a zone a local time; a text that does not parse, or an
    // instant outside the years 1 to 9999 in UTC, is missing.
    static std::optional<LiveClassInfo> fromJson(const Json& object);
    // The cache's form, which fromJson reads back to the same values.
    Json toJson() const;

    // The states at `now`, compared as instants.
    bool isLive(const QDateTime& now) const;
    bool isEnded(const QDateTime& now) const;
    QString statusText(const QDateTime& now) const;
    quint32 statusColor(const QDateTime& now) const; // 0xAARRGGBB

    // A time as the cards show it: "yyyy-MM-dd HH:mm" in its own zone (a UTC time in UTC).
    static QString cardTime(const QDateTime& time);
    // A time as the cache keeps it: ISO-8601 with "Z" for a UTC time, without zone for a local one.
    static QString isoText(const QDateTime& time);

    bool operator==(const LiveClassInfo&) const = default;
};

} // namespace lumavo
