/*
 * Reads the packaged index.json synchronously and returns the first stage whose "id" equals
 * `stageId`, in file order.
 */
#include "support/packaged_stage_entry.h"

#include "core/json.h"
#include "services/content_service.h"

namespace lumavo::test {

Json packagedStageEntry(const QString& stageId) {
    const auto index = ContentService::loadJsonAssetNow(QStringLiteral("assets/data/index.json"));
    for (const Json& e : index->at("stages"))
        if (jsonString(e, "id") == stageId)
            return e;
    return Json::object();
}

} // namespace lumavo::test
