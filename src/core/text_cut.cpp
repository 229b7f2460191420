/*
 * Cuts text for previews. For example, with maxUnits 5 and a surrogate pair at units 4 and 5, four
 * units stay before "…".
 */
#include "core/text_cut.h"

namespace lumavo {

QString TextCut::withEllipsis(const QString& text, int maxUnits) {
    if (maxUnits < 0)
        maxUnits = 0;
    if (text.size() <= maxUnits)
        return text;
    qsizetype n = maxUnits;
    if (n > 0 && text.at(n - 1).isHighSurrogate() && text.at(n).isLowSurrogate())
        --n;
    return text.left(n) + QStringLiteral("…");
}

} // namespace lumavo
