#pragma once

#include <QColor>
#include <QMargins>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace lumavo {

// A soft drop shadow: colour, offset and blur radius in pixels (blur 0: none).
struct Shadow {
    QColor color;
    QPointF offset;
    qreal blur = 0;
    bool isNone() const { return !color.isValid() || color.alpha() == 0; }
};

// Paints a rounded box with its shadow: the one painter behind cards, dialogs and snack bars. The blurred
// shadow is made once per size and kept in QPixmapCache, so many cards on a page stay cheap (a graphics
// effect per card would render each of them off-screen on every repaint); a box larger than a small square
// paints it from that square's blur, cut in nine, so a page of cards in new sizes blurs nothing new.
class CardPainter {
public:
    // Material-like shadow of an elevation (2 for cards, 6 for dialogs).
    static Shadow shadowForElevation(qreal elevation, bool dark);
    // How far the shadow reaches beyond the box on each side.
    static QMargins shadowMargins(const Shadow& shadow);
    static void paint(QPainter& p, const QRectF& box, const QColor& fill, qreal radius,
                      const Shadow& shadow = {}, const QColor& border = {}, qreal borderWidth = 0);
    // The shadow alone; `whole` blurs it at the box's own size, which the nine pieces of a large box equal.
    static void paintShadow(QPainter& p, const QRectF& box, qreal radius, const Shadow& shadow,
                            bool whole = false);
};

} // namespace lumavo
