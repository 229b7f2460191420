#include "ui/color_math.h"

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
    auto mix = [alpha](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

} // namespace lumavo::color
