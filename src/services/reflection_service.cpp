#include "services/reflection_service.h"

#include "core/record_keys.h"
#include "services/record_store.h"

namespace lumavo {

QString ReflectionService::key(const QString& stageId, const QString& sectionId, int n) {
    return RecordKeys::itemKey(prefix(), stageId, sectionId, n);
}

QCoro::Task<QList<ReflectionRecord>> ReflectionService::getRecords(QString stageId, QString sectionId,
                                                                   int n) {
    co_return ReflectionRecord::listOf(RecordStore::read(key(stageId, sectionId, n)));
}

QCoro::Task<void> ReflectionService::addRecord(QString stageId, QString sectionId, int n, QString text) {
    RecordStore::add(key(stageId, sectionId, n), text);
    co_return;
}

QCoro::Task<void> ReflectionService::deleteRecord(QString stageId, QString sectionId, int n, QString id) {
    RecordStore::remove(key(stageId, sectionId, n), id);
    co_return;
}

QCoro::Task<void> ReflectionService::clearQuestion(QString stageId, QString sectionId, int n) {
    RecordStore::clear(key(stageId, sectionId, n));
    co_return;
}

QCoro::Task<QMap<QString, QList<ReflectionRecord>>> ReflectionService::getAllGrouped() {
    QMap<QString, QList<ReflectionRecord>> out;
    const auto all = RecordStore::readAll(isReflectionKey, false);
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        out.insert(it.key(), ReflectionRecord::listOf(it.value()));
    co_return out;
}

bool ReflectionService::isReflectionKey(const QString& key) {
    return key.startsWith(prefix());
}

QMap<QString, QString> ReflectionService::parseKey(const QString& key) {
    const QStringList segments = RecordKeys::segments(key, prefix().size());
    return {{QStringLiteral("stageId"), RecordKeys::stageIdOf(segments)},
            {QStringLiteral("sectionId"), segments.value(2)},
            {QStringLiteral("qN"), segments.value(3)}};
}

} // namespace lumavo
