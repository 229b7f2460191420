#pragma once

#include "core/json_util.h"

#include <QString>

namespace lumavo::test {

// The packaged course index's entry for `stageId`; an empty object when the index has none.
Json packagedStageEntry(const QString& stageId);

} // namespace lumavo::test
