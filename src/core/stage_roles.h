#pragma once

#include <QString>

namespace lumavo {

// The core-perspective role of each of the 24 stages, which opens a section's 🔦 card.
class StageRoles {
public:
    StageRoles() = delete;

    // The role of the stage whose number is every ASCII digit of `stageId` read as one number (1 when
    // there is none or it is too long to read); empty outside 1..24.
    static QString role(const QString& stageId);
    static QString roleOfStage(qint64 number);
};

} // namespace lumavo
