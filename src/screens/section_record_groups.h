#pragma once

#include "core/record_hub_order.h"
#include "services/record_hub_store.h"

#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>

namespace lumavo {

// The reflection and action-plan hubs' groups: one per section (stage id + "_" + section id), holding the
// section's numbered items and filled plan cells, each with the key it was read from. Items with the same
// number (keys "…_01" and "…_1") stay apart, so neither hides the other.
template <typename Record> struct SectionRecordGroup {
    struct Item {
        WholeNumber n;
        QString key;
        QList<Record> versions; // newest first
    };
    QString stageId, sectionId;
    QList<Item> items;                 // by number, then the store's key order
    QList<RecordHubStore::Cell> cells; // by table, row, column

    QString key() const { return stageId + u'_' + sectionId; }
    int totalCount() const {
        int n = 0;
        for (const Item& i : items)
            n += int(i.versions.size());
        return n;
    }

    // Groups in the order of their sections; groups of one section position keep the order in which they
    // were first met (the store's key order, items before cells).
    template <typename Service>
    static QList<SectionRecordGroup> build(const QList<RecordHubStore::Item<Record>>& stored,
                                           const QList<RecordHubStore::Cell>& cells,
                                           const QString& numberName) {
        QList<SectionRecordGroup> groups;
        QHash<QString, qsizetype> at;
        const auto groupOf = [&](const QString& stageId, const QString& sectionId) -> SectionRecordGroup& {
            const QString k = stageId + u'_' + sectionId;
            auto it = at.find(k);
            if (it == at.end()) {
                it = at.insert(k, groups.size());
                groups.append({stageId, sectionId, {}, {}});
            }
            return groups[*it];
        };
        for (const auto& item : stored) {
            const auto p = Service::parseKey(item.key);
            auto versions = item.versions;
            std::stable_sort(versions.begin(), versions.end(),
                             [](const Record& a, const Record& b) { return b.createdAt < a.createdAt; });
            groupOf(p.value(QStringLiteral("stageId")), p.value(QStringLiteral("sectionId")))
                .items.append(
                    {RecordHubOrder::itemNumber(p.value(numberName)), item.key, std::move(versions)});
        }
        for (const auto& cell : cells)
            groupOf(cell.stageId, cell.sectionId).cells.append(cell);
        for (auto& g : groups) {
            std::stable_sort(g.items.begin(), g.items.end(),
                             [](const Item& a, const Item& b) { return a.n < b.n; });
            std::stable_sort(g.cells.begin(), g.cells.end(),
                             [](const RecordHubStore::Cell& a, const RecordHubStore::Cell& b) {
                                 return RecordHubOrder::ofCell(a.trc) < RecordHubOrder::ofCell(b.trc);
                             });
        }
        std::stable_sort(groups.begin(), groups.end(),
                         [](const SectionRecordGroup& a, const SectionRecordGroup& b) {
                             return RecordHubOrder::ofGroupKey(a.key()) < RecordHubOrder::ofGroupKey(b.key());
                         });
        return groups;
    }
};

} // namespace lumavo
