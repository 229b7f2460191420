#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

namespace lumavo {

// Strict ISO-8601 dates and date-times in the extended form, as the service and the stores write them:
//   YYYY-MM-DD[(T| )HH:MM[:SS[(.|,)fraction]][Z|z|±HH|±HHMM|±HH:MM]]
// Nothing else is accepted: no surrounding blanks, no zone after a date alone, no week or ordinal dates, no
// 24:00 or leap seconds. A fraction of any length is cut, not rounded, to milliseconds. Without a zone the
// time is local, and a date alone is its local midnight.
class IsoTime {
public:
    IsoTime() = delete;

    // The fields as written.
    struct Fields {
        QDate date;
        QTime time;                       // midnight for a date alone
        std::optional<int> offsetSeconds; // none: local time
    };
    static std::optional<Fields> read(const QString& text);

    // The instant in UTC, an offset or local time as written; nullopt when the text is not of the form above.
    // A local time that the clock skips (a daylight-saving gap) is the instant it would be without the jump.
    static std::optional<QDateTime> parse(const QString& text);
    // The same instant in milliseconds since the Unix epoch.
    static std::optional<qint64> toEpochMs(const QString& text);
};

} // namespace lumavo
