/*
 * Stores action-plan cell texts in the preferences, one key per cell built from stage, section and
 * the three numbers t, r and c, and reads them back grouped. setCell writes or removes one key and
 * getCell reads one. getAllFilledCells gathers every cell-prefixed record and hands it to
 * filledCells, which splits each key with parseCellKey and groups the texts by section.
 */
#include "services/action_plan_service.h"

#include "core/record_keys.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"

namespace lumavo {

bool ActionPlanService::isActionPlanKey(const QString& key) {
    return key.startsWith(prefix());
}

bool ActionPlanService::isListed(const QString& key) {
    // A key is listed when it has the action-plan prefix but not the cell prefix.
    return key.startsWith(prefix()) && !key.startsWith(cellPrefix());
}

QString ActionPlanService::cellKey(const QString& stageId, const QString& sectionId, int t, int r, int c) {
    return cellPrefix() + stageId + u'_' + sectionId + u'_' + QString::number(t) + u'_' + QString::number(r) +
           u'_' + QString::number(c);
}

QCoro::Task<QString> ActionPlanService::getCell(QString stageId, QString sectionId, int t, int r, int c) {
    try {
        // A failed read gives an empty text, the same as a cell that was never written.
        co_return Platform::prefs().getString(cellKey(stageId, sectionId, t, r, c)).value_or(QString());
    } catch (const std::exception&) {
        co_return QString();
    }
}

QCoro::Task<void> ActionPlanService::setCell(QString stageId, QString sectionId, int t, int r, int c,
                                             QString text) {
    const QString k = cellKey(stageId, sectionId, t, r, c);
    // Blank text removes the key instead of storing it, so an emptied cell leaves no record and
    // filledCells never sees it.
    if (text::isBlank(text))
        Platform::prefs().remove(k);
    else
        Platform::prefs().setString(k, text);
    co_return;
}

QCoro::Task<QMap<QString, QMap<QString, QString>>> ActionPlanService::getAllFilledCells() {
    co_return filledCells(RecordStore::texts([](const QString& k) { return k.startsWith(cellPrefix()); }));
}

QMap<QString, QMap<QString, QString>> ActionPlanService::filledCells(const RecordStore::Texts& texts) {
    QMap<QString, QMap<QString, QString>> out;
    for (const auto& [k, text] : texts) {
        // Keys without the cell prefix and blank texts are skipped, so the result holds only cells
        // with content.
        if (!k.startsWith(cellPrefix()) || text::isBlank(text))
            continue;
        const auto p = parseCellKey(k);
        // Example: stageId "stage_03", sectionId "3.2", t 1, r 2 and c 0 file the text under
        // "stage_03_3.2" as cell "1_2_0".
        const QString section = p[QStringLiteral("stageId")] + u'_' + p[QStringLiteral("sectionId")];
        const QString cell =
            p[QStringLiteral("t")] + u'_' + p[QStringLiteral("r")] + u'_' + p[QStringLiteral("c")];
        out[section].insert(cell, text);
    }
    return out;
}

QMap<QString, QString> ActionPlanService::parseCellKey(const QString& key) {
    const QStringList segments = RecordKeys::segments(key, cellPrefix().size());
    // A missing trailing segment reads as "0", so a short key still yields t, r and c.
    const auto number = [&segments](qsizetype i) {
        return i < segments.size() ? segments[i] : QStringLiteral("0");
    };
    return {{QStringLiteral("stageId"), RecordKeys::stageIdOf(segments)},
            {QStringLiteral("sectionId"), segments.value(2)},
            {QStringLiteral("t"), number(3)},
            {QStringLiteral("r"), number(4)},
            {QStringLiteral("c"), number(5)}};
}

} // namespace lumavo
