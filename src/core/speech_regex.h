#pragma once

#include <QRegularExpression>
#include <QStringView>

namespace lumavo::speech {

// An ECMAScript pattern of the speech-text rules, compiled once by the caller. Speech text counts U+0085
// as white space as well (its trimming does), so every "\s" of the pattern takes it in, also inside
// classes; everything else is read as ecma::regex reads it.
QRegularExpression regex(QStringView pattern);

} // namespace lumavo::speech
