/*
 * Paints the welcome screen's footprint trail as a pure function of the timeline's t. step gives
 * each of the five prints an eased opacity, scale and rotation. paint places the prints at fixed
 * spots in the kSize box, then draws a track along its bottom and a glowing bar that grows across
 * it. Only the scaled footprint image is kept between calls.
 */
#include "screens/welcome/footprint_trail.h"

#include "core/welcome_timeline.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

namespace lumavo {

namespace {
// Per footprint: its left edge and its gap above the box's bottom, for a print drawn 30 px square.
constexpr double kLeft[5] = {2, 52, 102, 152, 200};
constexpr double kBottom[5] = {12, 24, 14, 26, 16};

// Scaled once, on first use, to 60 px and drawn into a 30 px box, so it is sampled at twice the
// size it is shown.
const QPixmap& footprint() {
    static const QPixmap image = QPixmap(QStringLiteral(":/assets/images/footprint_icon.png"))
                                     .scaled(60, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
} // namespace

FootprintTrail::Step FootprintTrail::step(int i, double t) {
    // Footprint i starts 200 ms after the one before, from 1100 ms, and eases over 500 ms;
    // footprint 2, for example, starts at 1500 ms.
    const double q = std::clamp(WelcomeTimeline::eased(t, 1100 + 200.0 * i, 500), 0.0, 1.0);
    // At q = 0 a print is invisible, at 40 % size and turned −14°. At q = 1 it is 95 % opaque,
    // full size and upright. At q = 0.5 it has opacity 0.475, scale 0.7 and −7°.
    return {std::clamp(0.95 * q, 0.0, 1.0), 0.4 + 0.6 * q, 14 * q - 14};
}

void FootprintTrail::paint(QPainter& p, const QPointF& topLeft, double t) {
    // The whole box fades in from 1050 ms over 500 ms; before that not even the track is drawn.
    const double boxOpacity = WelcomeTimeline::stage(t, 1050, 500);
    if (boxOpacity <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.translate(topLeft);
    p.setOpacity(p.opacity() * boxOpacity);
    const double bottom = kSize.height();
    for (int i = 0; i < 5; ++i) {
        const Step s = step(i, t);
        if (s.opacity <= 0)
            continue;
        p.save();
        // Adding 15 to the left edge and subtracting the gap and 15 from the bottom reaches the
        // print's centre, so rotation and scale turn about it; print 0 sits at (17, 35) in the 62
        // px high box.
        const QPointF centre(kLeft[i] + 15, bottom - kBottom[i] - 15);
        p.translate(centre);
        // Rotated counter-clockwise while it comes in: a negative angle in Qt's clockwise degrees.
        p.rotate(s.degrees);
        p.scale(s.scale, s.scale);
        p.setOpacity(p.opacity() * s.opacity);
        p.drawPixmap(QRectF(-15, -15, 30, 30), footprint(), QRectF(footprint().rect()));
        p.restore();
    }
    const QRectF track(0, bottom - 3, kSize.width(), 3);
    p.fillRect(track, QColor::fromRgba(0x24C4A484));
    // The bar grows from 100 ms to 3000 ms across the full width, on its own clock, apart from the
    // prints.
    const double grown = WelcomeTimeline::stage(t, 100, 2900) * kSize.width();
    if (grown > 0) {
        const QRectF bar(0, bottom - 3, grown, 3);
        // A soft glow under the bar, then the bar.
        for (int k = 3; k >= 1; --k) {
            QColor glow = QColor::fromRgba(0x99E6B87D);
            // Three widening rings, faintest outermost: k = 3 spreads 6 px at alpha 0.08, k = 1
            // spreads 2 px at alpha 0.24.
            glow.setAlphaF(0.6 / (k * 2.5));
            p.fillRect(bar.adjusted(-2.0 * k, -2.0 * k, 2.0 * k, 2.0 * k), glow);
        }
        QLinearGradient g(bar.topLeft(), bar.topRight());
        g.setColorAt(0, QColor(0xFFE6B87D));
        g.setColorAt(1, QColor(0xFFF5D4A0));
        p.fillRect(bar, g);
    }
    p.restore();
}

} // namespace lumavo
