#pragma once

#include <QString>

namespace lumavo {

// How a record version's `createdAt` reads wherever versions are listed: "2026-03-01 08:05" in local
// time. A text that is not an ISO-8601 date and time is shown exactly as stored.
class VersionTime {
public:
    VersionTime() = delete;

    static QString shown(const QString& createdAt);
};

} // namespace lumavo
