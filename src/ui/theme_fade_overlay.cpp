/*
 * A child widget laid over its window that paints a captured pixmap at a settable opacity. The
 * constructor sizes and raises it over the window, setOpacity repaints only on a real change, and
 * an event filter on the window keeps the cover the window's size after each resize.
 */
#include "ui/theme_fade_overlay.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace lumavo {

ThemeFadeOverlay::ThemeFadeOverlay(QWidget* window, QPixmap picture)
    : QWidget(window), m_picture(std::move(picture)) {
    setObjectName(QStringLiteral("themeFadeOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With no system background, a partial opacity lets the window's new look show through instead
    // of a fill.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(window->rect());
    window->installEventFilter(this);
    raise();
    show();
}

void ThemeFadeOverlay::setOpacity(qreal opacity) {
    opacity = std::clamp(opacity, 0.0, 1.0);
    if (qFuzzyCompare(opacity, m_opacity))
        return;
    m_opacity = opacity;
    update();
}

void ThemeFadeOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, m_picture);
}

bool ThemeFadeOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace lumavo
