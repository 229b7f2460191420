#pragma once

#include "ui/card.h"
#include "ui/card_painter.h"

namespace lumavo {

// A card of the reading page. It paints its shadow from nine slices of a small blurred template, so an
// open card thousands of pixels tall costs no more to paint than a small one (blurring a shadow of its
// full size would take longer than a frame, and would not fit in the pixmap cache to be kept).
class ReaderCard : public Card {
    Q_OBJECT
public:
    using Card::Card;

    void setBorder(const QColor& color, qreal width = 1);

    // The same look as CardPainter::paint, for boxes of any size. Only what lies in `exposed` is drawn
    // (an empty rect: all of it).
    static void paintBox(QPainter& p, const QRectF& box, const QColor& fill, qreal radius,
                         const Shadow& shadow, const QColor& border = {}, qreal borderWidth = 0,
                         const QRect& exposed = {});

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_border;
    qreal m_borderWidth = 0;
};

} // namespace lumavo
