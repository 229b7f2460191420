#pragma once

#include "services/insight_group.h"
#include "services/stored_record.h"

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// What the record hubs list, each piece with the preference key it was read from, and the deletions they
// make on that very key. A key rebuilt from its parsed pieces can be another one: "…_01" reads as
// question 1, a cut-short cell key reads as cell 0_0_0, and two keys can parse alike.
class RecordHubStore {
public:
    RecordHubStore() = delete;

    template <typename Record> struct Item {
        QString key;
        QList<Record> versions; // as stored
    };
    struct Cell {
        QString key;
        QString stageId, sectionId;
        QString trc; // table, row and column as written in the key, joined by "_"
        QString text;
    };
    struct Insight {
        QString key;
        InsightGroup group;
    };

    // Every question key holding a version, in the store's key order.
    static QCoro::Task<QList<Item<ReflectionRecord>>> reflections();
    // Every challenge key holding a version (no cells), in the store's key order.
    static QCoro::Task<QList<Item<ActionPlanRecord>>> challenges();
    // Every plan cell that is not blank, in the store's key order.
    static QCoro::Task<QList<Cell>> filledCells();
    // Every readable insight key with its group, newest group first.
    static QCoro::Task<QList<Insight>> insights();

    // Removes the version `id` under `key` (the key goes with its last version). A store failure reaches
    // the caller; a key that is not a record key is refused with StoreError.
    static QCoro::Task<void> deleteVersion(QString key, QString id);
    // Removes `key`: all versions of an item, or one plan cell. Failures as for deleteVersion().
    static QCoro::Task<void> erase(QString key);

    // The versions under one stored key, oldest first; none on any failure.
    static QList<RecordVersion> versions(const QString& key);

    static bool isRecordKey(const QString& key);
};

} // namespace lumavo
