#pragma once

#include "core/record_version.h"

#include <QList>
#include <QString>

namespace lumavo {

// The stored form of a record's versions: a compact JSON array of version objects, oldest first.
class VersionArray {
public:
    VersionArray() = delete;

    // The object elements of a stored array, in stored order. Anything else (not JSON, not an array,
    // nested too deep to be ours) reads as no versions; elements that are not objects are skipped.
    static QList<RecordVersion> decode(const QString& stored);
    // Compact, non-ASCII written as is: [{"id":…,"text":…,"createdAt":…},…].
    static QString encode(const QList<RecordVersion>& versions);
    // Oldest first by `createdAt` in plain string order; equal times keep their order.
    static void sortByTime(QList<RecordVersion>& versions);
};

} // namespace lumavo
