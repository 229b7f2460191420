#pragma once

#include <QSizeF>

class QPainter;

namespace lumavo {

// The night road behind the welcome screen's title: a road in perspective, its centre dashes moving
// towards the viewer and six lanterns swelling and fading, for `s` seconds into its 26.4 s cycle.
class RoadPainter {
public:
    RoadPainter() = delete;
    static void paint(QPainter& p, const QSizeF& area, double s);

    // The first dash's top, and whether lantern i (0..5) stands inside the area; for tests.
    static double firstDashTop(double yt, double s);
    static bool lanternShown(int i, const QSizeF& area);
    // A lantern's brightness 0.65..1 at `s` seconds.
    static double lanternGlow(int i, double s);
};

} // namespace lumavo
