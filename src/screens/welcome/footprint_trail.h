#pragma once

#include <QPointF>
#include <QSizeF>

class QPainter;

namespace lumavo {

// Five footprints set one after another along a glowing line under the title, a pure function of the
// welcome timeline's t.
class FootprintTrail {
public:
    FootprintTrail() = delete;
    static constexpr QSizeF kSize{230, 62};

    struct Step {
        double opacity;
        double scale;
        double degrees; // rotation about its centre, negative = counter-clockwise
    };
    // Footprint i (0..4) at t.
    static Step step(int i, double t);
    static void paint(QPainter& p, const QPointF& topLeft, double t);
};

} // namespace lumavo
