#pragma once

#include "core/json_util.h"

#include <QString>

namespace lumavo::test {

// A section object of the packaged course; a missing one ends the test run, since every caller names a
// section that ships.
Json packagedSection(const QString& stageId, const QString& sectionId);

} // namespace lumavo::test
