/*
 * Holds and moves the welcome screen's particles. setSize makes a fresh random set of dust and
 * embers inside the given size. tick moves them by the time since the previous call, measured in
 * 60 fps frames. Dust that drifts out at the right or bottom is wrapped around, and embers that
 * rise past the top start again lower down. paint draws the current state. The held generator
 * makes a given seed repeat the same field, and tick does nothing until a size is set.
 */
#include "screens/welcome/particle_field.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace lumavo {

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

// The pulsing opacities are clamped, so any value stays a valid alpha.
QColor withOpacity(QRgb rgb, double opacity) {
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}
} // namespace

ParticleField::ParticleField(std::optional<quint32> seed)
    : m_random(seed.value_or(QRandomGenerator::global()->generate())) {
    m_dust.reserve(kDust);
    m_embers.reserve(kEmbers);
}

void ParticleField::setSize(const QSizeF& size) {
    // The same size keeps the particles as they are, so calling setSize on every paint costs
    // nothing and does not reset the motion.
    if (size.width() <= 0 || size.height() <= 0 || size == m_size)
        return;
    m_size = size;
    init(size.width(), size.height());
}

void ParticleField::init(double w, double h) {
    m_dust.clear();
    m_embers.clear();
    for (int i = 0; i < kDust; ++i) {
        Dust d;
        d.x = r() * w;
        d.y = r() * h;
        d.vx = 0.25 + 0.65 * r();
        d.vy = 0.1 + 0.25 * r();
        d.radius = 0.6 + 1.6 * r();
        d.alpha = 0.05 + 0.22 * r();
        d.phase = kTwoPi * r();
        m_dust.push_back(d);
    }
    for (int i = 0; i < kEmbers; ++i) {
        Ember e;
        // Embers start in the middle 36 % of the width (0.32 to 0.68 of w) and the lower 45 % of
        // the height.
        e.x = w * (0.32 + 0.36 * r());
        e.y = h * (0.55 + 0.45 * r());
        e.vy = 0.35 + 0.75 * r();
        e.vx = 0.3 * (r() - 0.5);
        e.radius = 1.0 + 1.8 * r();
        e.phase = kTwoPi * r();
        m_embers.push_back(e);
    }
}

void ParticleField::tick(double elapsedMs) {
    // m_previous is updated before the guard, so the next tick measures its gap from this call
    // even when this one moved nothing.
    const double ms = elapsedMs - m_previous;
    m_previous = elapsedMs;
    if (m_size.width() <= 0 || m_size.height() <= 0 || ms <= 0)
        return;
    const double w = m_size.width(), h = m_size.height();
    m_T += ms;
    // f counts 60 fps frames: 33 ms gives f ≈ 2, and a 1 s pause is cut to 3, so the particles
    // never jump far.
    const double f = std::clamp(ms / 16.6667, 0.0, 3.0);
    for (Dust& d : m_dust) {
        d.x += d.vx * f;
        d.y += d.vy * f;
        d.phase += 0.04 * f;
        // Dust wraps 8 px beyond the right edge back to 8 px before the left, at a new random
        // height; past the bottom it returns to the top and keeps its x.
        if (d.x > w + 8) {
            d.x = -8;
            d.y = r() * h;
        }
        if (d.y > h + 8)
            d.y = -8;
    }
    for (Ember& e : m_embers) {
        e.y -= e.vy * f;
        // Each ember sways sideways on a shared sine of total time, with a period of 2π·900 ms ≈
        // 5.7 s, offset by its own phase.
        e.x += (e.vx + 0.2 * std::sin(m_T / 900 + e.phase)) * f;
        e.phase += 0.06 * f;
        // An ember risen 10 px past the top restarts in the lower 40 % of the height, again in the
        // middle band of the width.
        if (e.y < -10) {
            e.y = h * (0.6 + 0.4 * r());
            e.x = w * (0.32 + 0.36 * r());
        }
    }
    ++m_ticks;
}

void ParticleField::paint(QPainter& p) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // One brush for every circle; only its colour changes.
    QBrush brush(Qt::SolidPattern);
    for (const Dust& d : m_dust) {
        // Each dust mote flickers between 0.2 and 1 times its own alpha as its phase turns.
        brush.setColor(withOpacity(0xFFC4A484, d.alpha * (0.6 + 0.4 * std::sin(d.phase))));
        p.setBrush(brush);
        p.drawEllipse(QPointF(d.x, d.y), d.radius, d.radius);
    }
    for (const Ember& e : m_embers) {
        const double glow = 0.55 + 0.45 * std::sin(e.phase);
        brush.setColor(withOpacity(0xFFE6B87D, 0.85 * glow));
        p.setBrush(brush);
        p.drawEllipse(QPointF(e.x, e.y), e.radius, e.radius);
        // A second, larger circle (2.6 × radius) at about a sixth of the core's opacity forms the
        // ember's halo.
        brush.setColor(withOpacity(0xFFE6B87D, 0.14 * glow));
        p.setBrush(brush);
        p.drawEllipse(QPointF(e.x, e.y), e.radius * 2.6, e.radius * 2.6);
    }
    p.restore();
}

} // namespace lumavo
