/*
 * Colour helpers: setting alpha, blending one colour over an opaque one, WCAG relative luminance
 * and contrast, a step-by-step search for enough contrast, and style-sheet text.
 */
#include "ui/color_math.h"

#include <algorithm>
#include <cmath>

namespace lumavo::color {

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlphaF(float(alpha));
    return c;
}

QColor withByteAlpha(QColor c, qreal alpha) {
    c.setAlpha(qRound(255 * alpha));
    return c;
}

QColor blend(const QColor& top, qreal alpha, const QColor& bottom) {
    // Each channel on its own: top 255 at 0.08 over bottom 100 gives round(20.4 + 92) = 112.
    auto mix = [alpha](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

namespace {
double luminance(const QColor& c) {
    // Turns an sRGB channel from 0..1 into linear light before the channels are weighted.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    const QColor rgb = c.toRgb();
    return 0.2126 * lin(rgb.redF()) + 0.7152 * lin(rgb.greenF()) + 0.0722 * lin(rgb.blueF());
}
} // namespace

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor withContrast(const QColor& c, const QColor& background, double ratio) {
    // A background above 0.18 luminance counts as light, so the colour moves toward black;
    // otherwise toward white.
    const bool darken = luminance(background) > 0.18;
    QColor out = c.toRgb();
    // Each step blends 8% of black or white over the colour; after the 40-step limit about
    // 0.92^40, or 3.6%, of the first difference from the target is left, and the colour is
    // returned even if the ratio is still short.
    for (int step = 0; step < 40 && contrast(out, background) < ratio; ++step) {
        const QColor target = darken ? QColor(Qt::black) : QColor(Qt::white);
        out = blend(target, 0.08, out);
    }
    // blend returns opaque colours, so the input's alpha is put back.
    out.setAlpha(c.alpha());
    return out;
}

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace lumavo::color
