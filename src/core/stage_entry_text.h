#pragma once

#include "core/json_util.h"

#include <QString>

namespace lumavo {

// What a home-page stage card reads from its entry of the course index.
class StageEntryText {
public:
    StageEntryText() = delete;

    // "共" + (count - 1, or the count when it is not above 0) + "里路", then " · " + the perspective. The
    // count is an integer, or a text holding one; anything else counts 0.
    static QString _stageMeta(const Json& sectionCount, const QString& perspective);
    // The entry's id, or its position k (from 0) counted from 1, padded to two digits.
    static QString stageIdOf(const Json& entry, int k);
    // The entry's number as text, or its position k (from 0) counted from 1.
    static QString stageNumberOf(const Json& entry, int k);
};

} // namespace lumavo
