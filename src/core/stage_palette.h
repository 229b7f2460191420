#pragma once

#include <QtGlobal>

namespace lumavo {

// Two colours as 0xAARRGGBB, the top-left and bottom-right ends of a card's gradient.
struct ArgbPair {
    quint32 first = 0;
    quint32 second = 0;
    bool operator==(const ArgbPair&) const = default;
};

// The gradients of the home page's stage cards; the first eight are the stage page's section palette.
class StagePalette {
public:
    StagePalette() = delete;

    // The pair of the stage card at position k, by k modulo 24 (never negative).
    static ArgbPair _getStageColors(int k);
    // The pair of the section card at grid position k, by k modulo 8 (never negative).
    static ArgbPair sectionColors(int k);
};

} // namespace lumavo
