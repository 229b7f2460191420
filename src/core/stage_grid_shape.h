#pragma once

#include <QtGlobal>

namespace lumavo {

// The shapes of the home page's stage grid and the stage page's section grid, from the room they get.
class StageGridShape {
public:
    StageGridShape() = delete;

    // Columns for the width the grid's page body has: 4 above 900, 3 above 700, else 2. Both grids break
    // at these widths.
    static int gridColumns(int width);

    // The column the home page centres on a wide body; the stage page and the reader keep it too.
    static constexpr int kColumnWidth = 760;

    // --- Home page: a 760 px column centred in the body, the cards' ratio from the body's height.

    // Side margin of the body's column: 12, or what centres a 760 px column, never below 12.
    static int sideMargin(int bodyWidth);
    // The stage cards' width-to-height ratio for the body's size, clamped to 1.0 .. 1.9.
    static qreal stageAspectRatio(int bodyWidth, int bodyHeight, int stageCount);

    // --- Stage page

    // Section cell width over height: 1.05 with two columns, 1.0 with more.
    static qreal sectionAspectRatio(int columns);
};

} // namespace lumavo
