/*
 * Finds a section of the packaged stage file by id, reading the file synchronously and scanning
 * its sections in order.
 */
#include "support/packaged_section.h"

#include "core/json.h"
#include "core/stage_file_path.h"
#include "services/content_service.h"

namespace lumavo::test {

Json packagedSection(const QString& stageId, const QString& sectionId) {
    const auto file = ContentService::loadJsonAssetNow(StageFilePath::of(stageId));
    for (const Json& s : file->at("sections"))
        if (s.value("id", "") == toStd(sectionId))
            return s;
    qFatal("no such section");
}

} // namespace lumavo::test
