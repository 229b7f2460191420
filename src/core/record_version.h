#pragma once

#include "core/json_util.h"

#include <QDateTime>
#include <QString>

namespace lumavo {

// One saved version of a personal record (an answer, a challenge plan or an insight note). A save appends a
// version and never edits one; `id` is the handle for deleting a single version.
struct RecordVersion {
    QString id;        // version-4 UUID, 36 characters
    QString text;      // trimmed, never empty when the app wrote it
    QString createdAt; // local time, see stamp()

    // A new version with a fresh UUID, saved at `at`.
    static RecordVersion make(const QString& text, const QDateTime& at);
    // {"id", "text", "createdAt"}, in that order.
    Json toJson() const;
    // Each member as text: missing or null gives "", a number its decimal text. Never fails.
    static RecordVersion fromJson(const Json& map);

    // Local time as YYYY-MM-DDTHH:MM:SS.mmm, no zone. Compared as plain strings, these sort by time.
    static QString stamp(const QDateTime& at);

    friend bool operator==(const RecordVersion&, const RecordVersion&) = default;
};

} // namespace lumavo
