#pragma once

#include "services/stored_record.h"

#include <QList>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Answers to the numbered questions of a section's 🌊 block and of a stopover ("zhu"), one key per
// question holding its saved versions. Reads fail soft; writes let a store failure reach the caller.
class ReflectionService {
public:
    ReflectionService() = delete;

    static QString prefix() { return QStringLiteral("reflection_"); }

    // "reflection_" + stageId + "_" + sectionId + "_" + n.
    static QString key(const QString& stageId, const QString& sectionId, int n);
    // Oldest first; empty on any failure.
    static QCoro::Task<QList<ReflectionRecord>> getRecords(QString stageId, QString sectionId, int n);
    // Appends a version of the trimmed text; a blank text writes nothing.
    static QCoro::Task<void> addRecord(QString stageId, QString sectionId, int n, QString text);
    // Removes the version with that id; the key goes with the last version.
    static QCoro::Task<void> deleteRecord(QString stageId, QString sectionId, int n, QString id);
    static QCoro::Task<void> clearQuestion(QString stageId, QString sectionId, int n);
    // Every reflection key holding at least one version, versions in stored order.
    static QCoro::Task<QMap<QString, QList<ReflectionRecord>>> getAllGrouped();

    static bool isReflectionKey(const QString& key);
    // {"stageId", "sectionId", "qN"} as text; missing segments are empty.
    static QMap<QString, QString> parseKey(const QString& key);
};

} // namespace lumavo
