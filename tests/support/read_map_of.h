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

// The text of a stored map of `keys` sections of stage 4, as the read log writes it, read at 1, 2, 3...:
// long enough (some 20 characters a key) that the read log decodes it on a worker from 4,000 keys on.
inline QString longMapText(int keys) {
    QString out = QStringLiteral("{");
    for (int i = 0; i < keys; ++i)
        out +=
            QStringLiteral("%1\"stage_04.%2.%3\":%4").arg(i ? "," : "").arg(i / 100).arg(i % 100).arg(i + 1);
    return out + u'}';
}

} // namespace lumavo::test
