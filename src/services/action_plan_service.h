#pragma once

#include "services/stored_record.h"

#include <QList>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Answers to the numbered challenges of a section's 🗺 block (one key per challenge holding its saved
// versions) and the cells the user fills in its plan tables (one key per cell holding the plain text).
// Cell keys begin "actionplan_" too; the longer "actionplan_cell_" marks a cell.
class ActionPlanService {
public:
    ActionPlanService() = delete;

    static QString prefix() { return QStringLiteral("actionplan_"); }
    static QString cellPrefix() { return QStringLiteral("actionplan_cell_"); }

    // "actionplan_" + stageId + "_" + sectionId + "_" + n.
    static QString key(const QString& stageId, const QString& sectionId, int n);
    static QCoro::Task<QList<ActionPlanRecord>> getRecords(QString stageId, QString sectionId, int n);
    static QCoro::Task<void> addRecord(QString stageId, QString sectionId, int n, QString text);
    static QCoro::Task<void> deleteRecord(QString stageId, QString sectionId, int n, QString id);
    static QCoro::Task<void> clearQuestion(QString stageId, QString sectionId, int n);
    // Every challenge key holding at least one version (cell keys left out), versions in stored order.
    static QCoro::Task<QMap<QString, QList<ActionPlanRecord>>> getAllGrouped();

    // Includes the cell keys.
    static bool isActionPlanKey(const QString& key);
    // {"stageId", "sectionId", "chN"} as text; missing segments are empty.
    static QMap<QString, QString> parseKey(const QString& key);

    // "actionplan_cell_" + stageId + "_" + sectionId + "_" + t + "_" + r + "_" + c.
    static QString cellKey(const QString& stageId, const QString& sectionId, int t, int r, int c);
    // The stored text as typed; "" when there is none or the store fails.
    static QCoro::Task<QString> getCell(QString stageId, QString sectionId, int t, int r, int c);
    // Stores the text untrimmed, or removes the cell when it is blank.
    static QCoro::Task<void> setCell(QString stageId, QString sectionId, int t, int r, int c, QString text);
    // stageId_sectionId → (t_r_c as written in the key → text), for every cell that is not blank.
    static QCoro::Task<QMap<QString, QMap<QString, QString>>> getAllFilledCells();
    // {"stageId", "sectionId", "t", "r", "c"}; a missing number is "0".
    static QMap<QString, QString> parseCellKey(const QString& key);
};

} // namespace lumavo
