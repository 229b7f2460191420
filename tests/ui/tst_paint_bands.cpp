// Shapes painted in bands come out as painted whole, and hand no work to Qt's thread pool, which the UI
// thread would wait for however small the fill.
#include "support/pool_starts.h"
#include "ui/card_painter.h"
#include "ui/paint_bands.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <functional>

using namespace lumavo;

namespace {

using Shape = std::function<void(QPainter&)>;

// Each shape is painted onto a new premultiplied image that starts with the same fill, so two
// results can be compared pixel for pixel.
QImage paintedWith(const QSize& size, const Shape& paint) {
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0xFFFDF8F3));
    QPainter p(&img);
    paint(p);
    return img;
}

} // namespace

// Registers the std::function alias so QTest data columns can carry shapes.
Q_DECLARE_METATYPE(Shape)

class TstPaintBands : public QObject {
    Q_OBJECT
private slots:
    void bandsCoverTheAreaOnce() {
        QImage img(40, 100, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        QList<QRect> bands;
        // A 37 px tall rect is cut into 16 px bands: rows 5–20, 21–36, and a last 5 px band at 37.
        // Each band keeps the rect's x and width.
        paintInBands(p, QRect(3, 5, 30, 37), [&](const QRect& band) { bands.append(band); });
        QCOMPARE(bands.size(), 3);
        QCOMPARE(bands[0], QRect(3, 5, 30, 16));
        QCOMPARE(bands[1], QRect(3, 21, 30, 16));
        QCOMPARE(bands[2], QRect(3, 37, 30, 5));
        bands.clear();
        // An empty rect gives no bands, so the callback never runs.
        paintInBands(p, QRect(), [&](const QRect& band) { bands.append(band); });
        QVERIFY(bands.isEmpty());
    }

    void bandedEqualsWholeWithoutThePool_data() {
        QTest::addColumn<Shape>("shape");
        QTest::newRow("translucent outlined box") << Shape([](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(120, 160, 90, 46), 1));
            p.setBrush(QColor(120, 160, 90, 13));
            p.drawRoundedRect(QRectF(10.5, 7.5, 380, 700), 12, 12);
        });
        QTest::newRow("card with shadow and border") << Shape([](QPainter& p) {
            CardPainter::paint(p, QRectF(14, 12, 360, 690), Qt::white, 14,
                               {QColor(212, 165, 116, 20), QPointF(0, 2), 8}, QColor(212, 165, 116, 90), 1);
        });
        QTest::newRow("tiled strip") << Shape([](QPainter& p) {
            QPixmap strip(12, 64);
            strip.fill(QColor(0, 0, 0, 30));
            p.drawTiledPixmap(QRect(4, 3, 12, 701), strip);
        });
    }
    void bandedEqualsWholeWithoutThePool() {
        QFETCH(Shape, shape);
        const QSize size(400, 720);
        // poolStarts counts how many times the pool was started. The whole paint must raise it, or
        // the shape would not need banding and the check below would prove nothing.
        const int before = test::poolStarts();
        const QImage whole = paintedWith(size, shape);
        // Whole, the shape goes to the pool: the count sees it.
        QVERIFY(test::poolStarts() > before);
        const int banding = test::poolStarts();
        const QImage banded = paintedWith(size, [&](QPainter& p) {
            // The callback ignores its band and repaints the full shape on every pass. The shapes
            // are translucent, so a pixel painted twice would come out darker, and equality with
            // the whole image shows each pixel was painted once.
            paintInBands(p, QRect(QPoint(0, 0), size), [&](const QRect&) { shape(p); });
        });
        QCOMPARE(test::poolStarts() - banding, 0);
        QCOMPARE(banded, whole);
    }
};

QTEST_MAIN(TstPaintBands)
#include "tst_paint_bands.moc"
