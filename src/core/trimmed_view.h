#pragma once

#include <QStringView>

namespace lumavo::text {

// `s` without text::isSpace() white space at either end, as a view into it: the parsers trim many
// slices of one large text without copying them.
QStringView trimmedView(QStringView s);

} // namespace lumavo::text
