#pragma once

#include <QString>

namespace lumavo {

// How a record version's `createdAt` reads wherever versions are listed: "2026-03-01 08:05". A time
// without a zone (as the stores write it) shows its own fields, unconverted; one with a zone shows in local
// time. A text that is not an ISO-8601 date or date-time is shown exactly as stored.
class VersionTime {
public:
    VersionTime() = delete;

    static QString shown(const QString& createdAt);
};

} // namespace lumavo
