#pragma once

#include <QFont>

namespace lumavo {

// `font` at a pixel size that may have a fraction (12.5 px): QFont::setPixelSize takes whole pixels only,
// so the size goes in as points at the screen's logical resolution.
QFont withPixelSize(QFont font, qreal pixels);

} // namespace lumavo
