/*
 * Keeps insight notes in the record store under one key per kind, stage, section and number, and
 * rebuilds a grouped view by parsing those keys back. Each per-key call builds its key with key()
 * and passes it to RecordStore. groupAll decodes the texts of the insight keys, turns each key and
 * its records into a group through parseKey, and orders the groups newest first.
 */
#include "services/insight_service.h"

#include "core/record_keys.h"
#include "services/record_store.h"

#include <algorithm>

namespace lumavo {

QString InsightService::key(const QString& stageId, const QString& sectionId, int n, InsightKind kind) {
    return RecordKeys::itemKey(kind.prefix(), stageId, sectionId, n);
}

QCoro::Task<QList<InsightRecord>> InsightService::getRecords(QString stageId, QString sectionId, int n,
                                                             InsightKind kind) {
    co_return InsightRecord::listOf(RecordStore::read(key(stageId, sectionId, n, kind)));
}

QCoro::Task<void> InsightService::addRecord(QString stageId, QString sectionId, int n, QString text,
                                            InsightKind kind) {
    RecordStore::add(key(stageId, sectionId, n, kind), text);
    co_return;
}

QCoro::Task<void> InsightService::deleteRecord(QString stageId, QString sectionId, int n, QString id,
                                               InsightKind kind) {
    RecordStore::remove(key(stageId, sectionId, n, kind), id);
    co_return;
}

QCoro::Task<void> InsightService::clearOne(QString stageId, QString sectionId, int n, InsightKind kind) {
    RecordStore::clear(key(stageId, sectionId, n, kind));
    co_return;
}

QCoro::Task<QList<InsightGroup>> InsightService::getAllGrouped() {
    co_return groupAll(RecordStore::texts(isInsightKey));
}

QList<InsightGroup> InsightService::groupAll(const RecordStore::Texts& texts) {
    QList<InsightGroup> groups;
    // A key that parseKey rejects is skipped silently, so one malformed key never hides the other
    // groups.
    const auto all = RecordStore::decodeAll(texts, isInsightKey, true);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (auto group = parseKey(it.key(), InsightRecord::listOf(it.value())))
            groups.append(std::move(*group));
    // Stable, so groups of equal time keep the store's key order.
    std::stable_sort(groups.begin(), groups.end(), [](const InsightGroup& a, const InsightGroup& b) {
        // Comparing b before a gives descending order of the createdAt texts. A group with no
        // records has "" and goes last.
        return b.latestAt() < a.latestAt();
    });
    return groups;
}

bool InsightService::isInsightKey(const QString& key) {
    return InsightKind::fromKey(key).has_value();
}

std::optional<InsightGroup> InsightService::parseKey(const QString& key, QList<InsightRecord> records) {
    const auto kind = InsightKind::fromKey(key);
    if (!kind)
        return std::nullopt;
    const QStringList segments = RecordKeys::segments(key, kind->prefix().size());
    // Four segments are the least that can carry the two parts of the stage, the section and the
    // number; any segments after the fourth are ignored.
    if (segments.size() < 4)
        return std::nullopt;
    const auto n = RecordKeys::parseNumber(segments[3]);
    if (!n)
        return std::nullopt;
    // The stage id is the first two segments joined by an underscore: segments "s", "1", "2", "3"
    // give stage "s_1", section "2" and n 3.
    return InsightGroup{*kind, segments[0] + u'_' + segments[1], segments[2], *n, std::move(records)};
}

} // namespace lumavo
