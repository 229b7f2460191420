#pragma once

#include <QDate>
#include <QString>

namespace lumavo {

// How the daily verse moves through its pool: one step on the first request of each calendar day,
// however many days were skipped, and none for the rest of that day.
class DevotionalRotation {
public:
    DevotionalRotation() = delete;

    // Year, month and day joined by "-", no leading zeros: 2026-1-5.
    static QString dayString(const QDate& date);
    static bool isSunday(const QDate& date);

    struct Step {
        int index = 0;      // what to show: 0 .. count - 1 (0 when count < 1)
        bool moved = false; // the pointer moved: store `day`, then `pointer`
        qint64 pointer = 0; // the pointer after this request
        QString day;        // today's day string
    };
    // `today` is the local calendar date of the request. A stored pointer out of range (negative, huge)
    // still gives an index in range, and moving it never overflows.
    static Step advance(const QString& storedDay, qint64 storedPointer, int count, const QDate& today);
};

} // namespace lumavo
