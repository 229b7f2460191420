#pragma once

#include <QColor>
#include <QString>

// The colour arithmetic the widgets and pages share.
namespace lumavo::color {

// `c` with the alpha `alpha` (0..1), kept to Qt's full 16-bit precision.
QColor withAlpha(QColor c, qreal alpha);
// `c` with the alpha `alpha` (0..1) rounded to a whole step of 0..255 first. Not the same colour as
// withAlpha for most fractions: it compares unequal and paints differently where Qt paints at 16 bits.
QColor withByteAlpha(QColor c, qreal alpha);
// `top` at `alpha` laid over the opaque `bottom`, each channel rounded to 0..255; the result is opaque.
QColor blend(const QColor& top, qreal alpha, const QColor& bottom);
// "rgba(r,g,b,a)" with `a` in 0..255, as Qt's style sheets read it.
QString css(const QColor& c);

} // namespace lumavo::color
