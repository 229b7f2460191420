#pragma once

#include "core/insight_kind.h"
#include "services/stored_record.h"

#include <QList>
#include <QString>

namespace lumavo {

// The saved notes of one insight key (one verse or case of one kind in one section), oldest first.
struct InsightGroup {
    InsightKind kind;
    QString stageId;
    QString sectionId;
    int n = 0;
    QList<InsightRecord> records;

    // `createdAt` of the newest record; "" when there is none.
    QString latestAt() const { return records.isEmpty() ? QString() : records.last().createdAt; }
    // The kind's word, a blank and the number: 批注 3.
    QString badge() const { return kind.label() + u' ' + QString::number(n); }
};

} // namespace lumavo
