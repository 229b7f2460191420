/*
 * A proxy style that paints check-box and radio-button indicators itself and passes every other
 * primitive to the base style. The colours come from the option's palette: the outline is the Text
 * colour blended 60% over Base, and the checked face is Highlight. Each is moved to a 3:1 contrast
 * against Window or Base, whichever it contrasts with less, and the tick is white or a near-black,
 * whichever stands out more on the face. install sets one instance as the application's style.
 */
#include "ui/control_style.h"

#include "ui/color_math.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOption>
#include <algorithm>

namespace lumavo {

namespace {
// What a control's outline and face keep against what lies behind them (the pages' floor for texts).
constexpr double kFloor = 3.0;

// The worse of the page's and the card's background: a control may sit on either.
QColor againstBoth(const QColor& c, const QPalette& pal) {
    // The colour is adjusted against the background it stands out from less.
    const QColor page = pal.color(QPalette::Window), card = pal.color(QPalette::Base);
    return color::contrast(c, page) < color::contrast(c, card) ? color::withContrast(c, page, kFloor)
                                                               : color::withContrast(c, card, kFloor);
}

QColor markOn(const QColor& face) {
    const QColor light(Qt::white), dark(0xFF1F1B16);
    return color::contrast(light, face) >= color::contrast(dark, face) ? light : dark;
}
} // namespace

ControlStyle::ControlStyle() = default;

void ControlStyle::install() {
    // The QPointer turns null if the style is deleted, so a later install sets up a new one;
    // without a QApplication there is no widget style to set, so it returns.
    static QPointer<QStyle> installed;
    if (installed || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    auto* style = new ControlStyle;
    QApplication::setStyle(style); // the application owns it
    installed = style;
}

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    const QPalette& pal = option->palette;
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partly = option->state & State_NoChange;
    // A disabled control keeps its colours but draws at 0.38 alpha, applied after the contrast has
    // been reached.
    const qreal alpha = enabled ? 1.0 : 0.38;
    const QColor outline = color::withAlpha(
        againstBoth(color::blend(pal.color(QPalette::Text), 0.6, pal.color(QPalette::Base)), pal), alpha);
    const QColor face = color::withAlpha(againstBoth(pal.color(QPalette::Highlight), pal), alpha);

    // The indicator is a square 2 px smaller than the rect's shorter side, centred: a 20 x 16 rect
    // gives side 14 at an offset of 3, 1.
    const qreal side = std::min(option->rect.width(), option->rect.height()) - 2;
    const QRectF box(option->rect.x() + (option->rect.width() - side) / 2.0,
                     option->rect.y() + (option->rect.height() - side) / 2.0, side, side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (element == PE_IndicatorRadioButton) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(on ? face : outline, 2));
        // Inset by 1 so the 2-px pen stays inside the square.
        painter->drawEllipse(box.adjusted(1, 1, -1, -1));
        if (on) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(face);
            // Side 14 gives an inset of 3.92, so the inner dot is about 6.2 px across.
            const qreal inset = side * 0.28;
            painter->drawEllipse(box.adjusted(inset, inset, -inset, -inset));
        }
    } else if (on || partly) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(face);
        painter->drawRoundedRect(box, 3, 3);
        // The mark's width grows with the box, side / 8, but is never under 2 px: side 14 gives 2.
        QPen mark(color::withAlpha(markOn(face), alpha), std::max(2.0, side / 8));
        mark.setCapStyle(Qt::RoundCap);
        mark.setJoinStyle(Qt::RoundJoin);
        painter->setPen(mark);
        painter->setBrush(Qt::NoBrush);
        if (partly) {
            painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                              QPointF(box.right() - side * 0.25, box.center().y()));
        } else {
            QPainterPath tick;
            // The tick's three points are fractions of the side, so it scales with the indicator.
            tick.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
            tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
            tick.lineTo(box.left() + side * 0.78, box.top() + side * 0.30);
            painter->drawPath(tick);
        }
    } else {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen(outline, 2));
        // An unchecked box is only an outline, inset by 1 so the 2-px pen stays inside it.
        painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), 2, 2);
    }
    painter->restore();
}

} // namespace lumavo
