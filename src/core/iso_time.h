#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumavo {

// Strict ISO-8601 date-times in the extended form the service and the stores write:
//   YYYY-MM-DDTHH:MM[:SS[(.|,)fraction]][Z|±HH|±HHMM|±HH:MM]
// Nothing else is accepted: no space for "T", no surrounding blanks, no week or ordinal dates, no 24:00 or
// leap seconds. A fraction is cut, not rounded, to milliseconds. Without a zone the time is local.
class IsoTime {
public:
    IsoTime() = delete;

    // The instant in UTC, an offset or local time as written; nullopt when the text is not of the form above.
    static std::optional<QDateTime> parse(const QString& text);
    // The same instant in milliseconds since the Unix epoch.
    static std::optional<qint64> toEpochMs(const QString& text);
};

} // namespace lumavo
