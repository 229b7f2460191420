// A large box's shadow is painted from the nine pieces of one small blur: it must equal the blur of the
// whole box, pixel for pixel, whatever the size, radius, blur, offset and colour.
#include "ui/card_painter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// Registering Shadow as a metatype lets it be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(lumavo::Shadow)

using namespace lumavo;

namespace {

// The canvas reaches 20 pixels past the box's right and bottom edges from the origin, so the whole
// shadow fits. For the box (10, 10, 388, 640) the aligned right edge 397 becomes 417, giving width
// 418, and height is 649 + 21 = 670. whole chooses the reference blur (true) or the sliced one
// (false).
QImage painted(const QRectF& box, qreal radius, const Shadow& shadow, bool whole, const QColor& fill) {
    QImage img(box.toAlignedRect().adjusted(-20, -20, 20, 20).bottomRight().x() + 1,
               box.toAlignedRect().bottom() + 21, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(0xFFFDF8F3));
    QPainter p(&img);
    // Antialiasing is on in both paths, so any difference between the two images comes from the
    // slicing alone.
    p.setRenderHint(QPainter::Antialiasing);
    CardPainter::paintShadow(p, box, radius, shadow, whole);
    // A default, invalid QColor skips the fill, leaving only the shadow.
    if (fill.isValid())
        CardPainter::paint(p, box, fill, radius);
    return img;
}

} // namespace

class TstCardPainter : public QObject {
    Q_OBJECT
private slots:
    void slicedShadowEqualsTheWholeBlur_data() {
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<qreal>("radius");
        QTest::addColumn<Shadow>("shadow");
        // A faint shadow: alpha 10, two pixels down, blur 6.
        const Shadow soft{QColor(0, 0, 0, 10), QPointF(0, 2), 6};
        QTest::newRow("stage card") << QRectF(10, 10, 388, 640) << qreal(14) << soft;
        QTest::newRow("wide and low, just past the square") << QRectF(6, 8, 700, 54) << qreal(14) << soft;
        QTest::newRow("raised, tinted") << QRectF(12, 12, 300, 220) << qreal(16)
                                        << Shadow{QColor(0xD4, 0xA5, 0x74, 77), QPointF(0, 4), 12};
        // A negative offset moves the shadow up and left, and the blur is fractional.
        QTest::newRow("no radius, offset left and up")
            << QRectF(30, 30, 90, 260) << qreal(0) << Shadow{QColor(0, 0, 0, 70), QPointF(-3, -2), 5.5};
        QTest::newRow("large corners") << QRectF(10, 10, 300, 300) << qreal(40) << soft;
    }
    void slicedShadowEqualsTheWholeBlur() {
        QFETCH(QRectF, box);
        QFETCH(qreal, radius);
        QFETCH(Shadow, shadow);
        // QImage equality compares every pixel, so any seam between the nine pieces fails the
        // test.
        QCOMPARE(painted(box, radius, shadow, false, {}), painted(box, radius, shadow, true, {}));
        // Under a half-clear fill the middle shows too.
        const QColor glass(255, 255, 255, 100);
        QCOMPARE(painted(box, radius, shadow, false, glass), painted(box, radius, shadow, true, glass));
    }

    void noShadowPaintsNothing() {
        // The test expects a default Shadow to leave the background untouched.
        const QImage none = painted(QRectF(10, 10, 200, 200), 12, {}, false, {});
        QImage blank(none.size(), none.format());
        blank.fill(QColor(0xFFFDF8F3));
        QCOMPARE(none, blank);
    }
};

QTEST_MAIN(TstCardPainter)
#include "tst_card_painter.moc"
