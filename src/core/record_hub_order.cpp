/*
 * Turns the ids and keys the record hubs list into tuples of WholeNumber for sorting. Each
 * function splits its text at "_" or "." and hands the wanted pieces to WholeNumber::read.
 */
#include "core/record_hub_order.h"

#include <QStringList>

namespace lumavo {

WholeNumber RecordHubOrder::sectionNumber(const QString& sectionId) {
    const QStringList parts = sectionId.split(u'.');
    return WholeNumber::read(parts.size() >= 2 ? parts[1] : sectionId);
}

RecordHubOrder::SectionKey RecordHubOrder::ofGroupKey(const QString& groupKey) {
    const QStringList pieces = groupKey.split(u'_');
    const WholeNumber stage = pieces.size() >= 2 ? WholeNumber::read(pieces[1]) : WholeNumber();
    // "stage_03_3.2" splits into "stage", "03" and "3.2", so the stage is read from "03" and the
    // section from the "2" after the point.
    const WholeNumber section = pieces.size() >= 3 ? sectionNumber(pieces[2]) : WholeNumber();
    return {stage, section};
}

RecordHubOrder::SectionKey RecordHubOrder::ofSection(const QString& stageId, const QString& sectionId) {
    QString stage = stageId;
    // QString::remove drops every "stage_" in the id, not only a leading one.
    stage.remove(QStringLiteral("stage_"));
    return {WholeNumber::read(stage), sectionNumber(sectionId)};
}

RecordHubOrder::CellKey RecordHubOrder::ofCell(const QString& trc) {
    const QStringList pieces = trc.split(u'_');
    return {WholeNumber::read(pieces.value(0)), WholeNumber::read(pieces.value(1)),
            WholeNumber::read(pieces.value(2))};
}

} // namespace lumavo
