#pragma once

#include "core/json_util.h"

#include <QString>
#include <vector>

namespace lumavo {

// The packaged course index: the app-bar title and subtitle and one entry per stage, which the home page,
// the stage page and the read log's section counts read.
class CourseIndex {
public:
    CourseIndex() = delete;

    // "assets/data/index.json".
    static QString path();
    // The objects of its "stages" list in their order; a missing or malformed list gives none.
    static std::vector<const Json*> stageEntries(const Json& index);
};

} // namespace lumavo
