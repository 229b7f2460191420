#pragma once

#include "core/read_map.h"

#include <QDateTime>
#include <QString>

namespace lumavo {

// What the home page's progress banner says: how far the user has read and the saying of the day.
class HomeBanner {
public:
    HomeBanner() = delete;

    // Row of the sayings table for `now`: whole days since 2026-01-01 00:00 local time, truncated toward
    // zero, modulo 7 and never negative.
    static int sayingRow(const QDateTime& now);
    static QString sayingOfTheDay(const QDateTime& now);
    // The largest stage number of a key matching stage_(\d+)\. ; 0 when none does.
    static qint64 currentStageOf(const ReadMap& readMap);
};

} // namespace lumavo
