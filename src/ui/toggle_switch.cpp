/*
 * Paints a checkable switch. The track is the widget less 2 px at the sides and 5 px at the top
 * and bottom, the thumb is a circle of the height less 4 at the left or right end, and a ring
 * following the track's shape is drawn when focus is to be shown.
 */
#include "ui/toggle_switch.h"

#include "ui/focus_modality.h"
#include "ui/theme_controller.h"

#include <QPainter>

namespace lumavo {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setActiveColor(const QColor& color) {
    m_active = color;
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 5, -2, -5);
    const bool dark = ThemeController::current().isDark();
    // The off colour is chosen per look from current(), so a repaint during a switch already uses
    // the new look.
    QColor trackColor = isChecked() ? m_active : (dark ? QColor(0xFF5A5A5A) : QColor(0xFFBDBDBD));
    if (!isEnabled())
        trackColor.setAlphaF(0.4);
    p.setPen(Qt::NoPen);
    p.setBrush(trackColor);
    p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // Example: at the 44x26 size hint, d is 22 and a checked thumb sits at x = 44 - 22 - 2 = 20, 2
    // px from the right edge.
    const qreal d = height() - 4;
    const qreal x = isChecked() ? width() - d - 2 : 2;
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0x33000000), 0.5));
    p.drawEllipse(QRectF(x, 2, d, d));
    if (FocusModality::shows(this)) {
        p.setPen(QPen(m_active, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 3.75, -0.75, -3.75), track.height() / 2 + 1,
                          track.height() / 2 + 1);
    }
}

} // namespace lumavo
