#pragma once

#include "core/read_map.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace lumavo {

// The service's read history: its reply read into read keys and first-read times, and merged into a
// stored read map. Pure, so it can run away from the UI thread.
class ReadHistory {
public:
    ReadHistory() = delete;

    struct Items {
        // The reply listed no item at all ("items" missing, null or an empty list).
        bool none = true;
        // The usable items in reply order: key in read-key form, epoch milliseconds.
        QList<ReadMap::Entry> entries;
    };
    // None when the reply is not a JSON object or its "items" is something other than a list. An item is
    // skipped when it is not an object, its "stage" or "section" is missing or empty, or its "read_at" is
    // not an ISO-8601 date-time (a date alone and a blank for the "T" are not).
    static std::optional<Items> parse(const QByteArray& body);

    // The stored text `base` (none: no map yet) with the entries merged in, keeping the earlier time per
    // key, encoded as the read map is stored.
    static QString merged(const std::optional<QString>& base, const QList<ReadMap::Entry>& entries);
};

} // namespace lumavo
