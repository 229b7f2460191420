#pragma once

#include "core/record_version.h"
#include "platform/clock.h"
#include "platform/platform.h"

#include <QList>

namespace lumavo {

// A record version of one store. The three stores share the shape; distinct types keep one store's
// versions from being handed to another.
template <typename Tag> struct StoredRecord : RecordVersion {
    StoredRecord() = default;
    explicit StoredRecord(RecordVersion v) : RecordVersion(std::move(v)) {}

    // A version of a text the caller has already trimmed, saved now.
    static StoredRecord now(const QString& text) {
        return StoredRecord(RecordVersion::make(text, Platform::clock().now()));
    }
    static StoredRecord fromJson(const Json& map) { return StoredRecord(RecordVersion::fromJson(map)); }

    static QList<StoredRecord> listOf(const QList<RecordVersion>& versions) {
        QList<StoredRecord> out;
        out.reserve(versions.size());
        for (const RecordVersion& v : versions)
            out.append(StoredRecord(v));
        return out;
    }
};

struct ReflectionRecordTag;
struct ActionPlanRecordTag;
struct InsightRecordTag;

using ReflectionRecord = StoredRecord<ReflectionRecordTag>; // answers to questions
using ActionPlanRecord = StoredRecord<ActionPlanRecordTag>; // answers to challenges
using InsightRecord = StoredRecord<InsightRecordTag>;       // notes under verses and cases

} // namespace lumavo
