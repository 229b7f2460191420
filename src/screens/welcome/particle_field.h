#pragma once

#include <QRandomGenerator>
#include <QSizeF>
#include <vector>

class QPainter;

namespace lumavo {

// Dust drifting right and embers rising over the welcome screen's road. The field moves its 68 particles
// in place once per frame by the time since the last frame (at most three frames' worth after a pause).
class ParticleField {
public:
    struct Dust {
        double x, y, vx, vy, radius, alpha, phase;
    };
    struct Ember {
        double x, y, vx, vy, radius, phase;
    };
    static constexpr int kDust = 42;
    static constexpr int kEmbers = 26;

    // Seeded from the system's generator unless a test gives a seed.
    explicit ParticleField(std::optional<quint32> seed = std::nullopt);

    // A size above 0 x 0 that differs from the one held makes a fresh set of particles.
    void setSize(const QSizeF& size);
    QSizeF size() const { return m_size; }
    // One frame at `elapsedMs` since the field started.
    void tick(double elapsedMs);
    void paint(QPainter& p) const;

    const std::vector<Dust>& dust() const { return m_dust; }
    const std::vector<Ember>& embers() const { return m_embers; }
    int ticks() const { return m_ticks; }

private:
    double r() { return m_random.generateDouble(); }
    void init(double w, double h);

    QRandomGenerator m_random;
    QSizeF m_size{0, 0};
    double m_previous = 0;
    double m_T = 0;
    int m_ticks = 0;
    std::vector<Dust> m_dust;
    std::vector<Ember> m_embers;
};

} // namespace lumavo
