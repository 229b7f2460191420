/*
 * Draws a three-quarter arc that a looping animation turns once every 1200 ms. Each value from 0
 * to 1 goes into m_turn and triggers a repaint, and paintEvent starts the arc that fraction of a
 * turn clockwise. The animation runs only between showEvent and hideEvent.
 */
#include "ui/progress_ring.h"

#include "ui/theme_controller.h"

#include <QPainter>
#include <QVariantAnimation>

namespace lumavo {

ProgressRing::ProgressRing(int diameter, qreal stroke, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_spin(new QVariantAnimation(this)) {
    setFixedSize(diameter, diameter);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(1.0);
    m_spin->setDuration(1200);
    // -1 repeats the animation until hideEvent stops it.
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_turn = v.toReal();
        update();
    });
}

void ProgressRing::setColor(const QColor& color) {
    m_color = color;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.isValid() ? m_color : ThemeController::current().primaryColor;
    p.setPen(QPen(color, m_stroke, Qt::SolidLine, Qt::RoundCap));
    // The pen is centred on the arc, so an inset of half the stroke keeps it inside the widget.
    const qreal inset = m_stroke / 2;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // A three-quarter arc that turns; angles in 1/16 degree.
    p.drawArc(box, int(-m_turn * 360 * 16), 270 * 16);
}

void ProgressRing::showEvent(QShowEvent* e) {
    m_spin->start();
    QWidget::showEvent(e);
}

void ProgressRing::hideEvent(QHideEvent* e) {
    m_spin->stop();
    QWidget::hideEvent(e);
}

} // namespace lumavo
