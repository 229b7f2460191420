/*
 * Derives grid column counts, the home page's centred-column margin and card aspect ratios from
 * the pixel size of a page body.
 */
#include "core/stage_grid_shape.h"

#include <algorithm>
#include <cmath>

namespace lumavo {

int StageGridShape::gridColumns(int width) {
    return width > 900 ? 4 : width > 700 ? 3 : 2;
}

int StageGridShape::sideMargin(int bodyWidth) {
    if (bodyWidth <= 700)
        return 12;
    return std::max(12, (bodyWidth - 760) / 2);
}

qreal StageGridShape::stageAspectRatio(int bodyWidth, int bodyHeight, int stageCount) {
    const int columns = gridColumns(bodyWidth);
    const int rows = (std::max(0, stageCount) + columns - 1) / columns;
    // Width 1000 gives 4 columns and a margin of 120, so each cell is (1000 - 240 - 32 - 18) / 4 =
    // 177.5 px wide.
    const double cw = (bodyWidth - 2.0 * sideMargin(bodyWidth) - 32 - 6.0 * (columns - 1)) / columns;
    // With 24 stages and height 800 there are 6 rows and ch ≈ 66.7, a ratio near 2.66 that clamps
    // to 1.9; with no stages the height is a fixed 130.
    const double ch = rows < 1 ? 130.0 : (bodyHeight - 400.0) / rows;
    double ratio = cw / ch; // a body of exactly 400 px gives +inf, which the clamp turns into 1.9
    // A ratio of 0/0 comes out when the cell width and height are both zero.
    if (std::isnan(ratio))
        ratio = 1.0;
    return std::clamp(ratio, 1.0, 1.9);
}

qreal StageGridShape::sectionAspectRatio(int columns) {
    return columns >= 3 ? 1.0 : 1.05;
}

} // namespace lumavo
