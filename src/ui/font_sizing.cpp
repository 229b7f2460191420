/*
 * Converts pixels to points at the primary screen's logical DPI, falling back to 96 when none is
 * known. Example: 12.5 px at 96 dpi gives 9.375 pt, and sizes below 1 px count as 1.
 */
#include "ui/font_sizing.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace lumavo {

QFont withPixelSize(QFont font, qreal pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 96.0;
    font.setPointSizeF(std::max<qreal>(pixels, 1.0) * 72.0 / dpi);
    return font;
}

} // namespace lumavo
