/*
 * Shows the app's logo mark in a circle, optionally with a glow. The constructor reads the image
 * from the packaged assets only when the platform layer is installed, and leaves the pixmap empty
 * if reading or decoding fails. The fixed size is the rounded-up diameter plus the shadow margins
 * from CardPainter, circleRect() offsets the circle by those margins, and paintEvent draws the
 * glow, clips to the circle, then fills it with the image scaled to cover or with a flat colour.
 */
#include "widgets/ambrel_logo.h"

#include "platform/assets.h"
#include "platform/platform.h"
#include "ui/card_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace lumavo {

namespace {

Shadow glowShadow() {
    return {QColor::fromRgba(AmbrelLogo::kGlowColor), QPointF(0, AmbrelLogo::kGlowOffset),
            AmbrelLogo::kGlowBlur};
}

} // namespace

AmbrelLogo::AmbrelLogo(qreal size, bool glow, QWidget* parent)
    : QWidget(parent), m_size(std::max<qreal>(size, 0)), m_glow(glow) {
    setObjectName(QStringLiteral("ambrelLogo"));
    setAttribute(Qt::WA_TranslucentBackground);
    if (const auto bytes = Platform::installed()
                               ? Platform::assets().read(QStringLiteral("assets/images/logo_mark.png"))
                               : std::nullopt) {
        QImage image;
        if (image.loadFromData(*bytes, "PNG"))
            m_image = QPixmap::fromImage(image);
    }
    const QMargins room = shadowRoom();
    // Example: a size of 40.5 without glow gives a fixed 41x41 widget.
    const int side = int(std::ceil(m_size));
    setFixedSize(side + room.left() + room.right(), side + room.top() + room.bottom());
}

QMargins AmbrelLogo::shadowRoom() const {
    return m_glow ? CardPainter::shadowMargins(glowShadow()) : QMargins();
}

QRectF AmbrelLogo::circleRect() const {
    const QMargins room = shadowRoom();
    return QRectF(room.left(), room.top(), m_size, m_size);
}

void AmbrelLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle = circleRect();
    // Drawn before the clip is set, so the shadow can spread into the margins outside the circle;
    // the transparent fill leaves only the shadow visible.
    if (m_glow)
        CardPainter::paint(p, circle, Qt::transparent, m_size / 2, glowShadow());
    QPainterPath clip;
    clip.addEllipse(circle);
    p.setClipPath(clip);
    if (m_image.isNull()) {
        p.fillRect(circle, QColor::fromRgba(0xFFE6B87D));
        return;
    }
    // Scaled to cover the square, centred: the longer side is cut.
    const QSizeF src = m_image.size();
    // Example: a 200x100 image in a 50 px circle gives scale max(0.25, 0.5) = 0.5, drawn 100x50,
    // so 25 px of the drawn width is cut off on each side.
    const qreal scale = std::max(m_size / src.width(), m_size / src.height());
    const QSizeF drawn = src * scale;
    const QRectF target(circle.center().x() - drawn.width() / 2, circle.center().y() - drawn.height() / 2,
                        drawn.width(), drawn.height());
    p.drawPixmap(target, m_image, QRectF(QPointF(0, 0), src));
}

} // namespace lumavo
