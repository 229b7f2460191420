/*
 * Maps a stage id to its packaged JSON path by removing "stage_" and zero-padding the rest to two
 * digits.
 */
#include "core/stage_file_path.h"

namespace lumavo {

QString StageFilePath::of(const QString& stageId) {
    QString nn = stageId;
    nn.remove(QStringLiteral("stage_"));
    return QStringLiteral("assets/data/stage_") + nn.rightJustified(2, u'0') + QStringLiteral(".json");
}

} // namespace lumavo
