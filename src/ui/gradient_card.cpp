/*
 * Paints a rounded card with a diagonal gradient. The shadow comes first, drawn through
 * CardPainter into contents margins sized to hold it, then the gradient, then an optional border,
 * then the focus ring. When clickable, it emits clicked for a left press and release inside it, or
 * for Return, Enter or Space while it has focus.
 */
#include "ui/gradient_card.h"

#include "ui/focus_modality.h"
#include "ui/focus_ring.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace lumavo {

GradientCard::GradientCard(QWidget* parent) : QWidget(parent) {}

void GradientCard::setGradient(const QColor& from, const QColor& to) {
    if (from == m_from && to == m_to)
        return;
    m_from = from;
    m_to = to;
    update();
}

void GradientCard::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void GradientCard::setShadow(const Shadow& shadow) {
    m_shadow = shadow;
    const QMargins m = CardPainter::shadowMargins(shadow);
    // The shadow is drawn in the margins, so they grow to hold it and boxRect shrinks to match;
    // they are set only when they change.
    if (m != contentsMargins())
        setContentsMargins(m);
    update();
}

void GradientCard::setBorder(const QColor& color, qreal width) {
    m_border = color;
    m_borderWidth = width;
    update();
}

void GradientCard::setClickable(bool clickable) {
    m_clickable = clickable;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Tab reaches it; a click does not take the focus (nor show the ring).
    setFocusPolicy(clickable ? Qt::TabFocus : Qt::NoFocus);
}

QRect GradientCard::boxRect() const {
    return rect().marginsRemoved(contentsMargins());
}

void GradientCard::paintEvent(QPaintEvent*) {
    const QRectF box = boxRect();
    if (box.isEmpty())
        return;
    QPainter p(this);
    // The shared painter draws the cached shadow and the border; the gradient goes between them.
    CardPainter::paint(p, box, Qt::transparent, m_radius, m_shadow);
    p.setRenderHint(QPainter::Antialiasing);
    // The radius is clamped to half the box's sides, e.g. 20 on a 30 px tall box becomes 15; the
    // ring uses the same value.
    const qreal r = std::min({m_radius, box.width() / 2, box.height() / 2});
    QPainterPath path;
    path.addRoundedRect(box, r, r);
    QLinearGradient gradient(box.topLeft(), box.bottomRight());
    gradient.setColorAt(0, m_from);
    gradient.setColorAt(1, m_to);
    p.fillPath(path, gradient);
    // The border is drawn only when visible (a valid colour with some alpha and a positive width),
    // and after the gradient so it lies on top.
    if (m_border.isValid() && m_border.alpha() > 0 && m_borderWidth > 0)
        CardPainter::paint(p, box, Qt::transparent, m_radius, {}, m_border, m_borderWidth);
    if (FocusModality::shows(this) && m_clickable) {
        const QMargins room = contentsMargins();
        // The smallest margin is the ring's room, so a card without shadow margins gets its ring
        // drawn inside.
        FocusRing::paint(p, box, r, std::min({room.left(), room.top(), room.right(), room.bottom()}));
    }
}

void GradientCard::mousePressEvent(QMouseEvent* e) {
    if (m_clickable && e->button() == Qt::LeftButton) {
        m_pressed = true;
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void GradientCard::mouseReleaseEvent(QMouseEvent* e) {
    // m_pressed makes a release count only after a press that began on this card.
    if (m_clickable && e->button() == Qt::LeftButton && m_pressed) {
        m_pressed = false;
        e->accept();
        // Released outside, the press is consumed but no click fires.
        if (rect().contains(e->position().toPoint()))
            emit clicked();
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void GradientCard::keyPressEvent(QKeyEvent* e) {
    if (m_clickable &&
        (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        e->accept();
        emit clicked();
        return;
    }
    QWidget::keyPressEvent(e);
}

} // namespace lumavo
