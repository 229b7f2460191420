#include "screens/reader/reader_card.h"

#include "ui/paint_bands.h"

#include <QHash>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <cmath>

namespace lumavo {

namespace {

struct Template {
    // The shadow of a small square box, cut into what a box of any size needs: four corners as drawn and
    // four edge strips, each uniform along its length so that tiling it is the same as stretching it.
    QPixmap corners[4];               // top left, top right, bottom left, bottom right
    QPixmap top, bottom, left, right; // only the part outside the box: the box's fill covers the rest
    int slice = 0; // the corners' side: room for the blur and offset, plus the box's corner
    int reach = 0; // how far the shadow reaches beyond the box
};

constexpr int kStrip = 64; // edge strips this long draw in few tiles

const Template& shadowTemplate(qreal radius, const Shadow& shadow) {
    static QHash<QString, Template> cache;
    const QString key = QStringLiteral("%1:%2:%3:%4:%5")
                            .arg(radius)
                            .arg(shadow.blur)
                            .arg(shadow.offset.x())
                            .arg(shadow.offset.y())
                            .arg(shadow.color.rgba());
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;
    const int reach = int(std::ceil(shadow.blur)) +
                      int(std::ceil(std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()))));
    // Large enough that the straight middle of each edge is clear of the corners' blur.
    const int box = 2 * (int(std::ceil(radius)) + 2 * reach) + 1;
    const int side = box + 2 * reach;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        CardPainter::paint(p, QRectF(reach, reach, box, box), Qt::transparent, radius, shadow);
    }
    const QPixmap whole = QPixmap::fromImage(image);
    Template t;
    t.slice = side / 2;
    const int s = t.slice, mid = side / 2;
    t.corners[0] = whole.copy(0, 0, s, s);
    t.corners[1] = whole.copy(side - s, 0, s, s);
    t.corners[2] = whole.copy(0, side - s, s, s);
    t.corners[3] = whole.copy(side - s, side - s, s, s);
    t.reach = reach;
    t.top = whole.copy(mid, 0, 1, reach).scaled(kStrip, reach);
    t.bottom = whole.copy(mid, side - reach, 1, reach).scaled(kStrip, reach);
    t.left = whole.copy(0, mid, reach, 1).scaled(reach, kStrip);
    t.right = whole.copy(side - reach, mid, reach, 1).scaled(reach, kStrip);
    return *cache.insert(key, t);
}

// The reach of the shadow beyond the box on each side.
int reachOf(const Shadow& shadow) {
    return int(std::ceil(shadow.blur)) +
           int(std::ceil(std::max(std::abs(shadow.offset.x()), std::abs(shadow.offset.y()))));
}

} // namespace

void ReaderCard::paintBox(QPainter& p, const QRectF& box, const QColor& fill, qreal radius,
                          const Shadow& shadow, const QColor& border, qreal borderWidth,
                          const QRect& exposed) {
    if (box.isEmpty())
        return;
    radius = std::min({radius, box.width() / 2, box.height() / 2});
    if (!shadow.isNone()) {
        const Template& t = shadowTemplate(radius, shadow);
        const int reach = reachOf(shadow), s = t.slice;
        const QRect outer = box.toAlignedRect().adjusted(-reach, -reach, reach, reach);
        if (outer.width() > 2 * s && outer.height() > 2 * s) {
            // Only the frame: the box's own fill covers the middle.
            const QPoint corners[4] = {outer.topLeft(), QPoint(outer.right() + 1 - s, outer.top()),
                                       QPoint(outer.left(), outer.bottom() + 1 - s),
                                       QPoint(outer.right() + 1 - s, outer.bottom() + 1 - s)};
            for (int i = 0; i < 4; ++i)
                if (exposed.isEmpty() || exposed.intersects(QRect(corners[i], QSize(s, s))))
                    p.drawPixmap(corners[i], t.corners[i]);
            const int w = outer.width() - 2 * s, h = outer.height() - 2 * s;
            QRect edges[4] = {QRect(outer.left() + s, outer.top(), w, reach),
                              QRect(outer.left() + s, outer.bottom() + 1 - reach, w, reach),
                              QRect(outer.left(), outer.top() + s, reach, h),
                              QRect(outer.right() + 1 - reach, outer.top() + s, reach, h)};
            const QPixmap* tiles[4] = {&t.top, &t.bottom, &t.left, &t.right};
            for (int i = 0; i < 4; ++i) {
                QRect r = edges[i];
                // Tiled only where exposed, starting on a whole tile so the strip lines up.
                if (!exposed.isEmpty()) {
                    const QRect cut = r.intersected(exposed);
                    if (cut.isEmpty())
                        continue;
                    r = cut;
                }
                p.drawTiledPixmap(r, *tiles[i], QPoint(r.left() - edges[i].left(), r.top() - edges[i].top()));
            }
        } else {
            CardPainter::paint(p, box, Qt::transparent, radius, shadow);
        }
    }
    // The box itself on top, as CardPainter draws it. Between its rounded ends a box is plain rows: what is
    // exposed there is filled as rectangles, which costs far less than filling the rounded outline.
    const qreal corner = radius + borderWidth + 1;
    const QRectF straight = box.adjusted(0, corner, 0, -corner);
    if (!exposed.isEmpty() && straight.top() <= exposed.top() && straight.bottom() >= exposed.bottom() + 1) {
        const QRectF rows(box.left(), exposed.top(), box.width(), exposed.height());
        p.fillRect(rows, fill);
        if (border.isValid() && borderWidth > 0) {
            p.fillRect(QRectF(rows.left(), rows.top(), borderWidth, rows.height()), border);
            p.fillRect(QRectF(rows.right() - borderWidth, rows.top(), borderWidth, rows.height()), border);
        }
        return;
    }
    // Near an end: a box far taller than what is exposed is cut to a little more than that, so that the cut
    // ends (rounded too) lie outside what is drawn.
    QRectF shown = box;
    if (!exposed.isEmpty()) {
        const qreal spare = 2 * radius + borderWidth + 2;
        shown.setTop(std::max(box.top(), exposed.top() - spare));
        shown.setBottom(std::min(box.bottom(), exposed.bottom() + 1 + spare));
        if (shown.height() <= 0)
            return;
    }
    CardPainter::paint(p, shown, fill, radius, {}, border, borderWidth);
}

void ReaderCard::setBorder(const QColor& color, qreal width) {
    m_border = color;
    m_borderWidth = width;
    Card::setBorder(color, width);
}

void ReaderCard::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    paintInBands(p, e->rect(), [&](const QRect& band) {
        paintBox(p, boxRect(), color(), radius(), shadow(), m_border, m_borderWidth, band);
    });
}

} // namespace lumavo
