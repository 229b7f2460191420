#pragma once

#include <QString>

namespace lumavo {

// Where a stage's packaged file lies.
class StageFilePath {
public:
    StageFilePath() = delete;

    // "assets/data/stage_" + the stage id with every "stage_" removed, left-padded with "0" to two
    // characters, + ".json": "stage_03" and "3" both give "assets/data/stage_03.json".
    static QString of(const QString& stageId);
};

} // namespace lumavo
