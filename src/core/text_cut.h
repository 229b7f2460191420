#pragma once

#include <QString>

namespace lumavo {

// Short previews of longer texts.
class TextCut {
public:
    TextCut() = delete;

    // The text itself when it has at most `maxUnits` UTF-16 units, else its first `maxUnits` units and
    // "…". A character outside the BMP that would be split at the cut is left out whole.
    static QString withEllipsis(const QString& text, int maxUnits);
};

} // namespace lumavo
