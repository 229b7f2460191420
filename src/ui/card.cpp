/*
 * Holds optional colour, radius, elevation and shadow overrides and falls back to the current
 * theme for each unset one each time it paints. Every change that can alter the shadow goes
 * through updateMargins, which sets the contents margins to the shadow's reach, so a layout inside
 * starts at the box's edge. paintEvent then hands the box inside those margins to
 * CardPainter::paint.
 */
#include "ui/card.h"

#include "ui/theme_controller.h"

#include <QEvent>
#include <QPainter>

namespace lumavo {

Card::Card(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    updateMargins();
}

void Card::setColor(const QColor& color) {
    m_color = color;
    update();
}

QColor Card::color() const {
    return m_color.isValid() ? m_color : ThemeController::current().card.color;
}

void Card::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

qreal Card::radius() const {
    return m_radius.value_or(ThemeController::current().card.radius);
}

void Card::setElevation(qreal elevation) {
    m_elevation = elevation;
    // Dropping the own shadow lets the elevation's shadow apply again, so the margins must be
    // worked out anew.
    m_shadow.reset();
    updateMargins();
}

void Card::setShadow(const Shadow& shadow) {
    m_shadow = shadow;
    updateMargins();
}

Shadow Card::shadow() const {
    if (m_shadow)
        return *m_shadow;
    const Theme& theme = ThemeController::current();
    return CardPainter::shadowForElevation(m_elevation.value_or(theme.card.elevation), theme.isDark());
}

void Card::setBorder(const QColor& color, qreal width) {
    m_border = color;
    m_borderWidth = width;
    update();
}

// The margins equal the shadow's reach on each side, so this is the painted box without its
// shadow.
QRect Card::boxRect() const {
    return rect().marginsRemoved(contentsMargins());
}

void Card::paintEvent(QPaintEvent*) {
    QPainter p(this);
    CardPainter::paint(p, boxRect(), color(), radius(), shadow(), m_border, m_borderWidth);
}

void Card::changeEvent(QEvent* e) {
    // A theme switch changes the application palette; the shadow's darkness may change with it.
    if (e->type() == QEvent::PaletteChange && !m_shadow)
        updateMargins();
    QWidget::changeEvent(e);
}

void Card::updateMargins() {
    const QMargins m = CardPainter::shadowMargins(shadow());
    // Setting margins makes Qt lay the widget out again, so it is done only when the shadow's
    // reach really changed.
    if (m != contentsMargins())
        setContentsMargins(m);
    update();
}

} // namespace lumavo
