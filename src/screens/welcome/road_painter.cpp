/*
 * Paints the welcome road as a function of seconds s. The road is a trapezoid centred in the area,
 * 340 px wide at its foot 58 px above the bottom and narrowing 300 px higher. An inset outline
 * traces its edge, and centre dashes slide down by one pitch every 1.1 s. Up to six lanterns stand
 * beside it, each brightening and dimming every 2.4 s on its own offset. firstDashTop,
 * lanternShown and lanternGlow are the pure pieces paint relies on.
 */
#include "screens/welcome/road_painter.h"

#include "core/welcome_timeline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace lumavo {

namespace {

struct Lantern {
    // dx is the offset from the road's centre line, h the height above the road's foot, scale the
    // size factor, and offset a time shift in seconds for the glow cycle.
    double dx, h, scale, offset;
};
constexpr Lantern kLanterns[6] = {{-108, 44, 1.0, 0.0}, {88, 74, 1.0, 0.5},   {-66, 120, 0.8, 1.0},
                                  {56, 150, 0.66, 1.5}, {-30, 196, 0.5, 0.7}, {22, 228, 0.38, 1.2}};

QColor gold(double opacity) {
    QColor c(0xFFE6B87D);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

} // namespace

double RoadPainter::firstDashTop(double yt, double s) {
    // Dashes repeat every 26 px; the first starts up to one pitch above the road's top and moves
    // down one pitch per 1.1 s. For example, s = 0.55 gives yt − 13.
    return yt - 26 + 26 * (WelcomeTimeline::positiveMod(s, 1.1) / 1.1);
}

bool RoadPainter::lanternShown(int i, const QSizeF& area) {
    // A lantern counts as shown while its centre is at most 20 px outside the area vertically.
    // With an area 200 px high, lantern 5 (h = 228) sits at y = −86 and is skipped.
    const double y = area.height() - 58 - kLanterns[i].h;
    return y >= -20 && y <= area.height() + 20;
}

double RoadPainter::lanternGlow(int i, double s) {
    const double phi = WelcomeTimeline::positiveMod((s - kLanterns[i].offset) / 2.4, 1.0);
    // phi is the fraction of the 2.4 s cycle; 0.5 − 0.5·cos runs 0→1→0, so the glow is 0.65 at phi
    // 0 and 1 at phi 0.5.
    return 0.65 + 0.35 * (0.5 - 0.5 * std::cos(2 * std::numbers::pi * phi));
}

void RoadPainter::paint(QPainter& p, const QSizeF& area, double s) {
    const double W = area.width(), H = area.height();
    // a is the left end of the 340 px foot centred on cx; the top edge runs from a + 129.2 to a +
    // 210.8, 81.6 px wide around the same centre.
    const double cx = W / 2, a = cx - 170, yb = H - 58, yt = yb - 300;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    QPainterPath road;
    road.moveTo(a + 129.2, yt);
    road.lineTo(a + 210.8, yt);
    road.lineTo(a + 340, yb);
    road.lineTo(a, yb);
    road.closeSubpath();
    QLinearGradient fill(0, yt, 0, yb);
    fill.setColorAt(0, QColor::fromRgba(0x473A2A1C));
    fill.setColorAt(0.55, QColor::fromRgba(0xD91E140D));
    fill.setColorAt(1, QColor::fromRgba(0xF2140D08));
    p.fillPath(road, fill);

    QPainterPath edge;
    edge.moveTo(a + 131.4, yt + 1.5);
    edge.lineTo(a + 208.6, yt + 1.5);
    edge.lineTo(a + 335, yb);
    edge.lineTo(a + 5, yb);
    edge.closeSubpath();
    p.setPen(QPen(QColor::fromRgba(0x47E6B87D), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);

    p.save();
    // Clipping to the road hides the part of the first dash that starts above the road's top.
    p.setClipPath(road);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0xBFE6B87D));
    for (double y = firstDashTop(yt, s); y < yb; y += 26)
        p.drawRect(QRectF(cx - 1, y, 2, 12));
    p.restore();

    p.setPen(Qt::NoPen);
    for (int i = 0; i < 6; ++i) {
        if (!lanternShown(i, area))
            continue;
        const Lantern& l = kLanterns[i];
        const QPointF c(cx + l.dx, yb - l.h);
        const double k = lanternGlow(i, s);
        const double halo = 18 * l.scale;
        // The halo radius is 18 px times the lantern's scale, fading to fully transparent at its
        // rim; a solid 3·scale dot sits on top.
        QRadialGradient g(c, halo);
        g.setColorAt(0, gold(0.28 * k));
        g.setColorAt(1, gold(0));
        p.setBrush(g);
        p.drawEllipse(c, halo, halo);
        p.setBrush(gold(k));
        p.drawEllipse(c, 3 * l.scale, 3 * l.scale);
    }
    p.restore();
}

} // namespace lumavo
