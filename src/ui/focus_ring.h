#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace lumavo {

// The ring around whatever has the keyboard's focus: cards, tiles, the read mark. Buttons of the style
// sheet draw the same colour (Theme::styleSheet).
class FocusRing {
public:
    FocusRing() = delete;

    static constexpr qreal kWidth = 2;
    // The ring's colour in the look now shown.
    static QColor color();
    // A ring around `box` (corner radius `radius`), just outside it when `room` pixels are free around the
    // box, else just inside.
    static void paint(QPainter& p, const QRectF& box, qreal radius, int room);
};

} // namespace lumavo
