/*
 * Marks the given keys read, each at 1000 ms, through the access service's own read-map writer.
 */
#include "support/store_read_marks.h"

#include "services/access_service.h"
#include "support/read_map_of.h"

namespace lumavo::test {

void storeReadMarks(const QStringList& keys) {
    AccessService::_writeReadMap(readMapOf(keys, 1000));
}

} // namespace lumavo::test
