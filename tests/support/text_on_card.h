#pragma once

#include <QColor>
#include <QImage>

class QWidget;

namespace lumavo::test {

// How a text reads on what lies behind it, from a picture of its window: the colour most of the text's box
// shows (its card, or the page) and the pixel of the box farthest from it (the ink).
struct TextOnCard {
    QColor card;
    QColor ink;
    // WCAG contrast ratio of ink to card: 1 (invisible) to 21 (black on white).
    double contrast = 1;
};

double contrastRatio(const QColor& a, const QColor& b);
// `shot` is `window` rendered (QWidget::grab); `text` a widget inside it.
TextOnCard textOnCard(const QImage& shot, QWidget* window, QWidget* text);

} // namespace lumavo::test
