#pragma once

#include <QStringList>

namespace lumavo::test {

// Stores `keys` as read (at 1000 ms after the epoch) the way the access service writes its read map.
void storeReadMarks(const QStringList& keys);

} // namespace lumavo::test
