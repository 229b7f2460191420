#pragma once

#include <QStringList>

namespace lumavo {

// The family that Qt loads first for a font's family list, found without loading anything.
//
// A font that names several families, or one with substitutes (SimHei, SimSun), has fontconfig sort every
// installed font for its fallbacks, for each family tried and each script, as soon as Qt loads it: a few
// million instructions a sort, most of a first frame's text. Qt takes the first installed one of the
// families and then of their substitutes. A font that names that family alone draws the same glyphs
// wherever that family has them; a glyph it lacks is still found among the system's fallbacks for it,
// only no longer in the rest of the list first. For families named as such: a generic name ("serif") is
// resolved through fontconfig, and the application lists it among the families. UI thread only.
class InstalledFamily {
public:
    // The first installed of `families` and then their substitutes, alone; `families` as they are when none
    // of them is installed (Qt then sorts for them anyway).
    static QStringList firstOf(const QStringList& families);
};

} // namespace lumavo
