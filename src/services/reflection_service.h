#pragma once

#include "services/numbered_record_service.h"
#include "services/stored_record.h"

#include <QString>

namespace lumavo {

// Answers to the numbered questions of a section's 🌊 block and of a stopover ("zhu"), one key per
// question holding its saved versions: "reflection_" + stageId + "_" + sectionId + "_" + n. Reads fail
// soft; writes let a store failure reach the caller. parseKey() names the number "qN".
class ReflectionService : public NumberedRecordService<ReflectionService, ReflectionRecord> {
public:
    ReflectionService() = delete;

    static QString prefix() { return QStringLiteral("reflection_"); }
    static bool isReflectionKey(const QString& key);

private:
    friend NumberedRecordService;
    static bool isListed(const QString& key) { return isReflectionKey(key); }
    static QString numberName() { return QStringLiteral("qN"); }
};

} // namespace lumavo
