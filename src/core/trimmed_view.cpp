/*
 * Trims like text::trimmed but returns a slice of the same view; an all-blank view gives an empty
 * one.
 */
#include "core/trimmed_view.h"

#include "core/text_util.h"

namespace lumavo::text {

QStringView trimmedView(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

} // namespace lumavo::text
