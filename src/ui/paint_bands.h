#pragma once

#include <QPainter>
#include <QRect>
#include <algorithm>

namespace lumavo {

// Qt's raster engine hands every fill of 96 spans or more to its thread pool in pieces and waits for them,
// however few pixels they hold: a card's outline or its shadow's edge down a whole window wakes several
// threads for a few hundred pixels, which costs more than the fill and, on a busy machine, a frame. An
// antialiased outline gives up to five spans a row, so shapes drawn in bands of 16 rows come out pixel for
// pixel alike, on the painting thread alone. The engine lays out a whole path again for every band, clipped
// or not: what is painted in bands draws only the part of its shapes that meets the band.
constexpr int kPaintBandRows = 16;

// Calls paint(band) for each band of `area`, top to bottom, at most kPaintBandRows rows each, with the
// painter clipped to that band (and saved and restored around it).
template <typename Paint> void paintInBands(QPainter& p, const QRect& area, Paint&& paint) {
    for (int top = area.top(); top <= area.bottom(); top += kPaintBandRows) {
        const QRect band(area.left(), top, area.width(), std::min(kPaintBandRows, area.bottom() + 1 - top));
        p.save();
        p.setClipRect(band, Qt::IntersectClip);
        paint(band);
        p.restore();
    }
}

} // namespace lumavo
