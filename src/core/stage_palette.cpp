/*
 * Holds one fixed table of 24 gradient pairs. Stage cards index the whole table and section cards
 * only its first eight rows. Both lookups wrap the position, so any int picks a row.
 */
#include "core/stage_palette.h"

namespace lumavo {

namespace {
constexpr ArgbPair kStageColors[24] = {
    {0xFFF3E3CE, 0xFFE2C3A3}, {0xFFD9E8D9, 0xFFB5D3B5}, {0xFFE8E0D1, 0xFFDED3BE}, {0xFFD7E0E9, 0xFFB8C8DC},
    {0xFFE9D7D7, 0xFFDDC0C0}, {0xFFE0D7E9, 0xFFCAC0DD}, {0xFFF0E6D1, 0xFFE9E0C4}, {0xFFD7E9E9, 0xFFC0DDDD},
    {0xFFE9E0D7, 0xFFDDD4C0}, {0xFFE0E9D7, 0xFFCADDC0}, {0xFFD7D7E9, 0xFFC0C0DD}, {0xFFE9D7E0, 0xFFDDC0CA},
    {0xFFE7E9D7, 0xFFDBDDC0}, {0xFFD7E7E9, 0xFFC0DBDD}, {0xFFE9E7D7, 0xFFDDDBC0}, {0xFFE1D9E8, 0xFFC9BFDA},
    {0xFFE8E1D9, 0xFFDAD3BF}, {0xFFDAE3E3, 0xFFB9C4C4}, {0xFFE6DBDB, 0xFFE0CDCD}, {0xFFDDE4DD, 0xFFCCDDCC},
    {0xFFE5E0DC, 0xFFD8CAC5}, {0xFFDCE5E0, 0xFFC5D8CA}, {0xFFE8E3D9, 0xFFDEDAC7}, {0xFFA8B38F, 0xFF8AAC66},
};
constexpr int kSectionPaletteSize = 8;
} // namespace

ArgbPair StagePalette::_getStageColors(int k) {
    // The double modulo keeps a negative k in range: k = -1 gives row 23, and k = 25 gives row 1.
    return kStageColors[((k % 24) + 24) % 24];
}

ArgbPair StagePalette::sectionColors(int k) {
    // k = 9 gives row 1 and k = -1 gives row 7, so section colours never reach past the eighth
    // pair.
    return kStageColors[((k % kSectionPaletteSize) + kSectionPaletteSize) % kSectionPaletteSize];
}

} // namespace lumavo
