#pragma once

#include "core/read_map.h"

#include <QStringList>

namespace lumavo::test {

// A read map holding each of `keys`, read at `atMs`.
inline ReadMap readMapOf(const QStringList& keys, qint64 atMs = 1) {
    ReadMap map;
    for (const QString& k : keys)
        map.keepEarliest(k, atMs);
    return map;
}

} // namespace lumavo::test
