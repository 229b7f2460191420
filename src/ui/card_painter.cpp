/*
 * Paints rounded boxes with soft shadows. shadowPixmap draws the box's shape into an alpha mask,
 * blurs it with three horizontal and vertical box passes, fills the shadow colour through that
 * mask and keeps the result in QPixmapCache under a key of size, radius, blur and colour.
 * paintShadow draws that pixmap at the box's size, or for a large box stretches pieces of one
 * small square's shadow. paint draws the shadow first, then the fill, then an optional border
 * inside the box.
 */
#include "ui/card_painter.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>
#include <cmath>
#include <vector>

namespace lumavo {

namespace {

// One pass of a box blur of radius r over the rows (or, with `vertical`, the columns) of an alpha image.
void boxBlur(QImage& img, int r, bool vertical) {
    if (r <= 0)
        return;
    const int w = img.width(), h = img.height();
    const int lines = vertical ? w : h, len = vertical ? h : w;
    // The line is copied first because the running sum still needs the old values after the line
    // has been overwritten.
    std::vector<int> src(static_cast<size_t>(len));
    const int div = 2 * r + 1;
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> uchar& { return vertical ? img.scanLine(i)[l] : img.scanLine(l)[i]; };
        for (int i = 0; i < len; ++i)
            src[size_t(i)] = at(i);
        int sum = 0;
        // Pixels past the ends count as zero, so the blur fades out at the image's edge; with r 2
        // (div 5) the first sum holds only src[0..2].
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < len) ? src[size_t(i)] : 0;
        for (int i = 0; i < len; ++i) {
            at(i) = uchar(sum / div);
            const int out = i - r, in = i + r + 1;
            // Slides the window one pixel: the pixel at i+r+1 comes in and the one at i-r drops
            // out, so each pixel costs two array reads whatever r is.
            sum += (in < len ? src[size_t(in)] : 0) - (out >= 0 ? src[size_t(out)] : 0);
        }
    }
}

QPixmap shadowPixmap(QSize box, qreal radius, const Shadow& s) {
    // The mask gets `pad` pixels on each side for the blur to spread into: blur 7 around a 100 x
    // 40 box makes a 114 x 54 mask.
    const int pad = int(std::ceil(s.blur));
    const QString key = QStringLiteral("lumavo-shadow:%1x%2:%3:%4:%5")
                            .arg(box.width())
                            .arg(box.height())
                            .arg(radius)
                            .arg(s.blur)
                            .arg(s.color.rgba());
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImage alpha(box + QSize(2 * pad, 2 * pad), QImage::Format_Alpha8);
    alpha.fill(0);
    {
        QPainter p(&alpha);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 255));
        p.drawRoundedRect(QRectF(pad, pad, box.width(), box.height()), radius, radius);
    }
    // Three box passes come close to a Gaussian of the blur's sigma.
    const int r = std::max(1, int(std::round(s.blur / 3.0)));
    for (int i = 0; i < 3; ++i) {
        boxBlur(alpha, r, false);
        boxBlur(alpha, r, true);
    }
    QImage tinted(alpha.size(), QImage::Format_ARGB32_Premultiplied);
    tinted.fill(s.color);
    {
        QPainter p(&tinted);
        // DestinationIn keeps the flat shadow colour only where the mask has alpha, scaled by that
        // alpha.
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(0, 0, alpha);
    }
    pm = QPixmap::fromImage(tinted);
    QPixmapCache::insert(key, pm);
    return pm;
}

} // namespace

Shadow CardPainter::shadowForElevation(qreal elevation, bool dark) {
    if (elevation <= 0)
        return {};
    QColor c(0, 0, 0);
    // Elevation 2 on a light theme gives alpha 0.14, offset (0, 2) and blur 7; on dark alpha is
    // 0.34, and the 0.45 cap is reached at elevation 7.5 on dark and 17.5 on light.
    c.setAlphaF(float(std::min(0.45, (dark ? 0.30 : 0.10) + 0.02 * elevation)));
    return {c, QPointF(0, std::round(elevation * 0.75 + 0.5)), std::round(elevation * 2.5 + 2)};
}

QMargins CardPainter::shadowMargins(const Shadow& s) {
    if (s.isNone())
        return {};
    const int b = int(std::ceil(s.blur));
    const int dx = int(std::ceil(std::abs(s.offset.x()))), dy = int(std::ceil(std::abs(s.offset.y())));
    // Blur on every side plus the offset only on the side the shadow moves toward: blur 7 and
    // offset (0, 2) give 7, 7, 7, 9.
    return QMargins(b + (s.offset.x() < 0 ? dx : 0), b + (s.offset.y() < 0 ? dy : 0),
                    b + (s.offset.x() > 0 ? dx : 0), b + (s.offset.y() > 0 ? dy : 0));
}

void CardPainter::paintShadow(QPainter& p, const QRectF& box, qreal radius, const Shadow& shadow,
                              bool whole) {
    if (shadow.isNone() || box.isEmpty())
        return;
    // Clamping here keeps the mask's corners the same as the box's, which paint clamps the same
    // way.
    radius = std::min({radius, box.width() / 2, box.height() / 2});
    const QSize size = box.size().toSize();
    const int pad = int(std::ceil(shadow.blur));
    const QPointF origin = box.topLeft() + shadow.offset - QPointF(pad, pad);
    // A square this large has a straight middle on each edge, clear of its corners' blur: along an edge's
    // straight part every box's shadow is that middle line, and inside it is the shadow's full colour.
    const int square = 2 * (int(std::ceil(radius)) + 2 * pad) + 1;
    if (whole || size.width() <= square || size.height() <= square) {
        p.drawPixmap(origin, shadowPixmap(size, radius, shadow));
        return;
    }
    // So a box of any size takes one small blur, made once, instead of one of its own size.
    const QPixmap t = shadowPixmap(QSize(square, square), radius, shadow);
    // With square 53 and pad 7: side 67 and c 33, so each corner piece is 33 x 33 and column or
    // row 33 is the middle line that the edges stretch.
    const int side = square + 2 * pad, c = side / 2; // corners end just before the middle line
    const int w = size.width() + 2 * pad, h = size.height() + 2 * pad;
    const qreal x = origin.x(), y = origin.y();
    p.save();
    // Smooth scaling would mix the one-pixel strip with its neighbours as it stretches; plain
    // scaling repeats it as it is.
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.drawPixmap(QPointF(x, y), t, QRectF(0, 0, c, c));
    p.drawPixmap(QPointF(x + w - c, y), t, QRectF(side - c, 0, c, c));
    p.drawPixmap(QPointF(x, y + h - c), t, QRectF(0, side - c, c, c));
    p.drawPixmap(QPointF(x + w - c, y + h - c), t, QRectF(side - c, side - c, c, c));
    p.drawPixmap(QRectF(x + c, y, w - 2 * c, c), t, QRectF(c, 0, 1, c));
    p.drawPixmap(QRectF(x + c, y + h - c, w - 2 * c, c), t, QRectF(c, side - c, 1, c));
    p.drawPixmap(QRectF(x, y + c, c, h - 2 * c), t, QRectF(0, c, c, 1));
    p.drawPixmap(QRectF(x + w - c, y + c, c, h - 2 * c), t, QRectF(side - c, c, c, 1));
    // The middle is flat in the blurred square too, so a fill in the shadow's colour stands for
    // it.
    p.fillRect(QRectF(x + c, y + c, w - 2 * c, h - 2 * c), shadow.color);
    p.restore();
}

void CardPainter::paint(QPainter& p, const QRectF& box, const QColor& fill, qreal radius,
                        const Shadow& shadow, const QColor& border, qreal borderWidth) {
    if (box.isEmpty())
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    paintShadow(p, box, radius, shadow);
    // paintShadow clamped only its own copy, so the fill and border clamp again to match it.
    radius = std::min({radius, box.width() / 2, box.height() / 2});
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    p.fillPath(path, fill);
    if (border.isValid() && borderWidth > 0) {
        // The pen is centred on a rect inset by half its width, so the whole stroke lies inside
        // the box; its radius shrinks by the same amount so it follows the fill's corner.
        const qreal half = borderWidth / 2;
        p.setPen(QPen(border, borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(half, half, -half, -half), std::max<qreal>(0, radius - half),
                          std::max<qreal>(0, radius - half));
    }
    p.restore();
}

} // namespace lumavo
