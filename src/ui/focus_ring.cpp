/*
 * Paints the keyboard focus ring in the theme's colour around a rounded box, either outside it or
 * inside it depending on the free room.
 */
#include "ui/focus_ring.h"

#include "ui/theme_controller.h"

#include <QPainter>
#include <QPen>
#include <algorithm>

namespace lumavo {

QColor FocusRing::color() {
    return ThemeController::current().focusRing();
}

void FocusRing::paint(QPainter& p, const QRectF& box, qreal radius, int room) {
    // With 3 px or more free, the 2 px pen's middle sits 2 px out and covers 1–3 px outside the
    // box; otherwise it sits 1 px in and covers 0–2 px inside.
    const qreal out = room >= 3 ? 2 : -1; // the ring's middle line, from the box's edge
    const QRectF ring = box.adjusted(-out, -out, out, out);
    // The radius grows or shrinks by the same offset to stay concentric with the box, capped at
    // half the ring's sides.
    const qreal r = std::max<qreal>(0, std::min({radius + out, ring.width() / 2, ring.height() / 2}));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color(), kWidth));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(ring, r, r);
    p.restore();
}

} // namespace lumavo
