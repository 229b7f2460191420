#pragma once

#include "services/numbered_record_service.h"
#include "services/stored_record.h"

#include <QList>
#include <QMap>
#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Answers to the numbered challenges of a section's 🗺 block (one key per challenge holding its saved
// versions: "actionplan_" + stageId + "_" + sectionId + "_" + n) and the cells the user fills in its plan
// tables (one key per cell holding the plain text). Cell keys begin "actionplan_" too; the longer
// "actionplan_cell_" marks a cell. getAllGrouped() leaves the cell keys out; parseKey() names the number
// "chN".
class ActionPlanService : public NumberedRecordService<ActionPlanService, ActionPlanRecord> {
public:
    ActionPlanService() = delete;

    static QString prefix() { return QStringLiteral("actionplan_"); }
    static QString cellPrefix() { return QStringLiteral("actionplan_cell_"); }

    // Includes the cell keys.
    static bool isActionPlanKey(const QString& key);

    // "actionplan_cell_" + stageId + "_" + sectionId + "_" + t + "_" + r + "_" + c.
    static QString cellKey(const QString& stageId, const QString& sectionId, int t, int r, int c);
    // The stored text as typed; "" when there is none or the store fails.
    static QCoro::Task<QString> getCell(QString stageId, QString sectionId, int t, int r, int c);
    // Stores the text untrimmed, or removes the cell when it is blank.
    static QCoro::Task<void> setCell(QString stageId, QString sectionId, int t, int r, int c, QString text);
    // stageId_sectionId → (t_r_c as written in the key → text), for every cell that is not blank.
    static QCoro::Task<QMap<QString, QMap<QString, QString>>> getAllFilledCells();
    // getAllFilledCells() over texts taken from the store before (RecordStore::texts, any keys): touches no
    // store, so it may run beside the UI thread.
    static QMap<QString, QMap<QString, QString>> filledCells(const RecordStore::Texts& texts);
    // {"stageId", "sectionId", "t", "r", "c"}; a missing number is "0".
    static QMap<QString, QString> parseCellKey(const QString& key);

private:
    friend NumberedRecordService;
    // The challenge keys.
    static bool isListed(const QString& key);
    static QString numberName() { return QStringLiteral("chN"); }
};

} // namespace lumavo
