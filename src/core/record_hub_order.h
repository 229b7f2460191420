#pragma once

#include "core/whole_number.h"

#include <QString>
#include <array>

namespace lumavo {

// How the record hubs order what they list. Keys are compared as tuples of whole numbers, so a long run of
// digits neither overflows nor lets a section number spill into the stage number.
class RecordHubOrder {
public:
    RecordHubOrder() = delete;

    using SectionKey = std::array<WholeNumber, 2>; // stage number, section number
    using CellKey = std::array<WholeNumber, 3>;    // table, row, column

    // A group key of the reflection and action-plan hubs (stage id + "_" + section id, "stage_03_3.2"):
    // the second "_" piece as the stage, the third piece's number after its point as the section.
    static SectionKey ofGroupKey(const QString& groupKey);
    // An insight group's section: the stage id without "stage_", the section id's number after its point.
    static SectionKey ofSection(const QString& stageId, const QString& sectionId);
    // The number of a section id: the part after the first ".", or the whole id; 0 when not an integer.
    // A stopover ("zhu") is 0, so it comes before the stage's sections.
    static WholeNumber sectionNumber(const QString& sectionId);
    // A cell's "t_r_c" as written in its key; missing or odd pieces are 0.
    static CellKey ofCell(const QString& trc);
    // The number of a question or challenge as written in its key; 0 when not an integer.
    static WholeNumber itemNumber(const QString& text) { return WholeNumber::read(text); }
};

} // namespace lumavo
