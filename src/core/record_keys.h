#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace lumavo {

// The segments of personal-record keys: prefix + stageId + "_" + sectionId + "_" + numbers. Ids are written
// as given, so a section id holding "_" shifts the segments when a key is read back.
class RecordKeys {
public:
    RecordKeys() = delete;

    static QString itemKey(const QString& prefix, const QString& stageId, const QString& sectionId, int n);
    // The key without its first `cut` characters, split at every "_" (empty segments kept).
    static QStringList segments(const QString& key, qsizetype cut);
    // The first two segments joined by "_", or the only one.
    static QString stageIdOf(const QStringList& segments);
    // A decimal integer: an optional "-" and ASCII digits, within int. Anything else is none.
    static std::optional<int> parseNumber(const QString& text);
};

} // namespace lumavo
