#pragma once

#include "ui/theme.h"

#include <QColor>

class QWidget;

namespace lumavo {

// What the pages that style their labels one by one set on each text.
class TextLook {
public:
    TextLook() = delete;

    // `px` logical pixels, bold or in the base font's own weight.
    static TextStyle sized(qreal px, bool bold = false);
    // The palette's WindowText, the colour a QLabel draws its text in.
    static void setColor(QWidget* w, const QColor& color);
};

} // namespace lumavo
