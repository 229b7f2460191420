#pragma once

#include "core/record_keys.h"
#include "services/record_store.h"

#include <QList>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The operations of a store that keeps the saved versions of a section's numbered items, one key per
// item: Service::prefix() + stageId + "_" + sectionId + "_" + n. The service names what it adds:
//
//     class ReflectionService : public NumberedRecordService<ReflectionService, ReflectionRecord> {
//     public:
//         static QString prefix();
//     private:
//         friend NumberedRecordService;
//         static bool isListed(const QString& key); // the keys getAllGrouped() takes
//         static QString numberName();              // the number's name in parseKey()
//     };
//
// Reads fail soft; writes let a store failure reach the caller.
template <typename Service, typename Record> class NumberedRecordService {
public:
    NumberedRecordService() = delete;

    static QString key(const QString& stageId, const QString& sectionId, int n) {
        return RecordKeys::itemKey(Service::prefix(), stageId, sectionId, n);
    }
    // Oldest first; empty on any failure.
    static QCoro::Task<QList<Record>> getRecords(QString stageId, QString sectionId, int n) {
        co_return Record::listOf(RecordStore::read(key(stageId, sectionId, n)));
    }
    // Appends a version of the trimmed text; a blank text writes nothing.
    static QCoro::Task<void> addRecord(QString stageId, QString sectionId, int n, QString text) {
        RecordStore::add(key(stageId, sectionId, n), text);
        co_return;
    }
    // Removes the version with that id; the key goes with the last version.
    static QCoro::Task<void> deleteRecord(QString stageId, QString sectionId, int n, QString id) {
        RecordStore::remove(key(stageId, sectionId, n), id);
        co_return;
    }
    static QCoro::Task<void> clearQuestion(QString stageId, QString sectionId, int n) {
        RecordStore::clear(key(stageId, sectionId, n));
        co_return;
    }
    // Every listed key holding at least one version, versions in stored order.
    static QCoro::Task<QMap<QString, QList<Record>>> getAllGrouped() {
        co_return groupAll(RecordStore::texts(&Service::isListed));
    }
    // getAllGrouped() over texts taken from the store before (RecordStore::texts, any keys): touches no
    // store, so it may run beside the UI thread.
    static QMap<QString, QList<Record>> groupAll(const RecordStore::Texts& texts) {
        QMap<QString, QList<Record>> out;
        const auto all = RecordStore::decodeAll(texts, &Service::isListed, false);
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            out.insert(it.key(), Record::listOf(it.value()));
        return out;
    }
    // {"stageId", "sectionId", numberName()} as text; missing segments are empty.
    static QMap<QString, QString> parseKey(const QString& key) {
        const QStringList segments = RecordKeys::segments(key, Service::prefix().size());
        return {{QStringLiteral("stageId"), RecordKeys::stageIdOf(segments)},
                {QStringLiteral("sectionId"), segments.value(2)},
                {Service::numberName(), segments.value(3)}};
    }
};

} // namespace lumavo
