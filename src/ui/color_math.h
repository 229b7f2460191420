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
// WCAG contrast ratio of two opaque colours: 1 (the same lightness) to 21 (black on white).
double contrast(const QColor& a, const QColor& b);
// `c`, darkened or lightened (whichever moves away from `background`) until it has at least `ratio`
// against it; `c` itself when it has already.
QColor withContrast(const QColor& c, const QColor& background, double ratio);
// "rgba(r,g,b,a)" with `a` in 0..255, as Qt's style sheets read it.
QString css(const QColor& c);

} // namespace lumavo::color
