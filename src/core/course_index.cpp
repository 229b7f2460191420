/*
 * Gives the packaged course index's path and pulls its stage objects out of parsed JSON as
 * pointers into that JSON, so `index` must outlive the result.
 */
#include "core/course_index.h"

#include "core/json.h"

namespace lumavo {

QString CourseIndex::path() {
    return QStringLiteral("assets/data/index.json");
}

std::vector<const Json*> CourseIndex::stageEntries(const Json& index) {
    std::vector<const Json*> out;
    if (!index.is_object())
        return out;
    // A non-object entry is skipped alone rather than emptying the whole list.
    if (auto it = index.find("stages"); it != index.end() && it->is_array())
        for (const Json& entry : *it)
            if (entry.is_object())
                out.push_back(&entry);
    return out;
}

} // namespace lumavo
