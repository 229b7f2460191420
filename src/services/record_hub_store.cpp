/*
 * Gathers the records the hub lists. Reflections and challenges come from their services' grouped
 * maps. Filled action-plan cells come from a scan of the preference keys, and insights come from
 * RecordStore, sorted newest first. versions reads one key's history as it is. deleteVersion and
 * erase refuse any key that none of the three services recognises.
 */
#include "services/record_hub_store.h"

#include "core/text_util.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/action_plan_service.h"
#include "services/insight_service.h"
#include "services/record_store.h"
#include "services/reflection_service.h"

#include <algorithm>

namespace lumavo {

namespace {
// The QMap iterates in key order, so items come out sorted by key, each with its versions as
// grouped.
template <typename Record, typename Service> QCoro::Task<QList<RecordHubStore::Item<Record>>> itemsOf() {
    const auto grouped = co_await Service::getAllGrouped();
    QList<RecordHubStore::Item<Record>> out;
    out.reserve(grouped.size());
    for (auto it = grouped.cbegin(); it != grouped.cend(); ++it)
        out.append({it.key(), it.value()});
    co_return out;
}
} // namespace

QCoro::Task<QList<RecordHubStore::Item<ReflectionRecord>>> RecordHubStore::reflections() {
    co_return co_await itemsOf<ReflectionRecord, ReflectionService>();
}

QCoro::Task<QList<RecordHubStore::Item<ActionPlanRecord>>> RecordHubStore::challenges() {
    co_return co_await itemsOf<ActionPlanRecord, ActionPlanService>();
}

QCoro::Task<QList<RecordHubStore::Cell>> RecordHubStore::filledCells() {
    QList<Cell> out;
    QStringList keys;
    try {
        // If the key list cannot be read, the result is empty rather than an error.
        keys = Platform::prefs().keys();
    } catch (const std::exception&) {
        co_return out;
    }
    for (const QString& key : keys) {
        if (!key.startsWith(ActionPlanService::cellPrefix()))
            continue;
        std::optional<QString> text;
        try {
            // A key that fails to read is skipped alone; the scan goes on with the rest.
            text = Platform::prefs().getString(key);
        } catch (const std::exception&) {
            continue;
        }
        if (!text || text::isBlank(*text))
            continue;
        const auto p = ActionPlanService::parseCellKey(key);
        // The cell's position joins its three parsed segments with underscores: t "1", r "2", c
        // "3" give "1_2_3".
        out.append({key, p[QStringLiteral("stageId")], p[QStringLiteral("sectionId")],
                    p[QStringLiteral("t")] + u'_' + p[QStringLiteral("r")] + u'_' + p[QStringLiteral("c")],
                    *text});
    }
    co_return out;
}

QCoro::Task<QList<RecordHubStore::Insight>> RecordHubStore::insights() {
    QList<Insight> out;
    const auto all = RecordStore::readAll(&InsightService::isInsightKey, true);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        if (auto group = InsightService::parseKey(it.key(), InsightRecord::listOf(it.value())))
            out.append({it.key(), std::move(*group)});
    // The comparison runs newest first; being stable, it keeps readAll's order among groups with
    // equal latestAt.
    std::stable_sort(out.begin(), out.end(), [](const Insight& a, const Insight& b) {
        return b.group.latestAt() < a.group.latestAt();
    });
    co_return out;
}

QList<RecordVersion> RecordHubStore::versions(const QString& key) {
    // No key check here, unlike the deleting calls below.
    return RecordStore::read(key);
}

bool RecordHubStore::isRecordKey(const QString& key) {
    return ReflectionService::isReflectionKey(key) || ActionPlanService::isActionPlanKey(key) ||
           InsightService::isInsightKey(key);
}

QCoro::Task<void> RecordHubStore::deleteVersion(QString key, QString id) {
    // Keys under the cell prefix are refused here even though isRecordKey accepts them; erase
    // below still clears them.
    if (!isRecordKey(key) || key.startsWith(ActionPlanService::cellPrefix()))
        throw StoreError(QStringLiteral("not a record key: ") + key);
    RecordStore::remove(key, id);
    co_return;
}

QCoro::Task<void> RecordHubStore::erase(QString key) {
    // Any record key is accepted, cells included, and its whole value is cleared.
    if (!isRecordKey(key))
        throw StoreError(QStringLiteral("not a record key: ") + key);
    RecordStore::clear(key);
    co_return;
}

} // namespace lumavo
