#pragma once

#include "core/insight_kind.h"
#include "services/insight_group.h"
#include "services/record_store.h"
#include "services/stored_record.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Notes written under a lamp verse or a case story, one key per verse or case and kind, holding the
// note's saved versions. The kind always comes last in the arguments.
class InsightService {
public:
    InsightService() = delete;

    // kind.prefix() + stageId + "_" + sectionId + "_" + n.
    static QString key(const QString& stageId, const QString& sectionId, int n, InsightKind kind);
    static QCoro::Task<QList<InsightRecord>> getRecords(QString stageId, QString sectionId, int n,
                                                        InsightKind kind);
    static QCoro::Task<void> addRecord(QString stageId, QString sectionId, int n, QString text,
                                       InsightKind kind);
    static QCoro::Task<void> deleteRecord(QString stageId, QString sectionId, int n, QString id,
                                          InsightKind kind);
    static QCoro::Task<void> clearOne(QString stageId, QString sectionId, int n, InsightKind kind);
    // One group per readable insight key, newest group first by latestAt.
    static QCoro::Task<QList<InsightGroup>> getAllGrouped();
    // getAllGrouped() over texts taken from the store before (RecordStore::texts, any keys): touches no
    // store, so it may run beside the UI thread.
    static QList<InsightGroup> groupAll(const RecordStore::Texts& texts);

    static bool isInsightKey(const QString& key);
    // The key's group holding the given records; none when the key has no kind, fewer than four segments
    // after its prefix, or a fourth segment that is not an integer.
    static std::optional<InsightGroup> parseKey(const QString& key, QList<InsightRecord> records);
};

} // namespace lumavo
