/*
 * Paints a preset avatar as a circle in the preset's colour with the preset's glyph centred in
 * white, and turns a left-button release inside the widget, or Return, Enter or Space, into
 * clicked(). The widget is fixed to its size hint, which leaves room around the circle for the
 * ring and the badge. The setters only store a value and schedule a repaint, so paintEvent reads
 * all the state and draws in order: ring, circle, glyph, badge, then a dotted focus circle when
 * FocusModality says focus should show.
 */
#include "widgets/avatar_circle.h"

#include "core/avatar_presets.h"
#include "ui/focus_modality.h"
#include "ui/icons.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace lumavo {

namespace {
// One colour for the ring, the badge outline and glyph, and the focus outline.
const QColor kAccent(0xFFD4A574);
// The ring starts 3 px beyond the circle and is 2 px wide, so it ends 5 px out; sizeHint reserves
// exactly those 5 px on each side.
constexpr qreal kRingGap = 3;
constexpr qreal kRingWidth = 2;
// The badge's 12 px radius and 2 px overhang stay within the 5 px margin, so the badge is never
// clipped.
constexpr qreal kBadgeRadius = 12;
constexpr qreal kBadgeBeyond = 2;
} // namespace

AvatarCircle::AvatarCircle(qint64 index, qreal radius, QWidget* parent)
    : QWidget(parent), m_index(index), m_radius(radius) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

// With radius 26 the side is ceil(2 × 31) = 62; a fractional radius such as 20.5 gives ceil(51) =
// 51.
QSize AvatarCircle::sizeHint() const {
    // Room for the ring or the badge around the circle.
    const int side = int(std::ceil(2 * (m_radius + kRingGap + kRingWidth)));
    return {side, side};
}

void AvatarCircle::setIndex(qint64 index) {
    m_index = index;
    update();
}

void AvatarCircle::setEditBadge(bool on) {
    m_badge = on;
    update();
}

void AvatarCircle::setRing(bool on) {
    m_ring = on;
    update();
}

void AvatarCircle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    if (m_ring) {
        p.setPen(QPen(kAccent, kRingWidth));
        p.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so adding half the width puts the ring's inner edge
        // exactly kRingGap beyond the circle.
        const qreal r = m_radius + kRingGap + kRingWidth / 2;
        p.drawEllipse(c, r, r);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(AvatarPresets::colorFor(m_index)));
    p.drawEllipse(c, m_radius, m_radius);
    p.setFont(Icons::font(m_radius));
    p.setPen(Qt::white);
    const QRectF box(c.x() - m_radius, c.y() - m_radius, 2 * m_radius, 2 * m_radius);
    p.drawText(box, Qt::AlignCenter, Icons::glyph(AvatarPresets::iconFor(m_index)));
    if (m_badge) {
        // The badge's box reaches 2 beyond the circle's box at the lower right.
        const QPointF bc(box.right() + kBadgeBeyond - kBadgeRadius,
                         box.bottom() + kBadgeBeyond - kBadgeRadius);
        p.setPen(QPen(kAccent, 1));
        p.setBrush(Qt::white);
        // Half a pixel less keeps the 1 px outline inside the badge's 12 px radius.
        p.drawEllipse(bc, kBadgeRadius - 0.5, kBadgeRadius - 0.5);
        p.setFont(Icons::font(14));
        p.setPen(kAccent);
        p.drawText(QRectF(bc.x() - kBadgeRadius, bc.y() - kBadgeRadius, 2 * kBadgeRadius, 2 * kBadgeRadius),
                   Qt::AlignCenter, Icons::glyph(u"edit"));
    }
    if (FocusModality::shows(this)) {
        p.setPen(QPen(kAccent, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, m_radius + 1.5, m_radius + 1.5);
    }
}

void AvatarCircle::mouseReleaseEvent(QMouseEvent* e) {
    // Only a release inside the widget counts, so pressing and then dragging off does not tap.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void AvatarCircle::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        emit clicked();
    else
        QWidget::keyPressEvent(e);
}

} // namespace lumavo
