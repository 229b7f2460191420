/*
 * Table tests for the colour helpers. blend mixes the top colour over the bottom at the given
 * alpha, rounding each channel and returning an opaque colour. withAlpha keeps the RGB and stores
 * the alpha fraction as given, while withByteAlpha rounds it to a whole 0..255 step. css writes
 * rgba with the byte alpha.
 */
#include "ui/color_math.h"

#include <QTest>

using namespace lumavo;

class TstColorMath : public QObject {
    Q_OBJECT
private slots:
    void blend_data() {
        QTest::addColumn<QColor>("top");
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<QColor>("bottom");
        QTest::addColumn<QColor>("expected");
        // 255 × 0.5 = 127.5, rounded to 128.
        QTest::newRow("half rounds up")
            << QColor(Qt::white) << 0.5 << QColor(Qt::black) << QColor(128, 128, 128);
        QTest::newRow("none: the bottom")
            << QColor(Qt::red) << 0.0 << QColor(10, 20, 30) << QColor(10, 20, 30);
        QTest::newRow("all: the top") << QColor(Qt::red) << 1.0 << QColor(10, 20, 30) << QColor(Qt::red);
        // 10 × 0.25 = 2.5 → 3, 20 × 0.25 = 5, 30 × 0.25 = 7.5 → 8.
        QTest::newRow("each channel rounded")
            << QColor(10, 20, 30) << 0.25 << QColor(Qt::black) << QColor(3, 5, 8);
        // The top's alpha of 10 plays no part: red 255 × 0.5 → 128, blue 255 × 0.5 → 128.
        QTest::newRow("top's own alpha ignored, result opaque")
            << QColor(255, 0, 0, 10) << 0.5 << QColor(0, 0, 255) << QColor(128, 0, 128);
        // Red: 243 × 0.14 + 42 × 0.86 = 34.02 + 36.12 = 70.14 → 70; green 238 gives 69.44 → 69;
        // blue 250 gives 71.12 → 71.
        QTest::newRow("tag fill on the night card")
            << QColor(0xF3, 0xEE, 0xFA) << 0.14 << QColor(0x2A, 0x2A, 0x2A) << QColor(70, 69, 71);
    }
    void blend() {
        QFETCH(QColor, top);
        QFETCH(qreal, alpha);
        QFETCH(QColor, bottom);
        QFETCH(QColor, expected);
        QCOMPARE(color::blend(top, alpha, bottom), expected);
    }

    void alphaForms_data() {
        QTest::addColumn<qreal>("alpha");
        QTest::addColumn<int>("byteAlpha");
        QTest::addColumn<bool>("same");
        QTest::newRow("0") << 0.0 << 0 << true;
        QTest::newRow("1") << 1.0 << 255 << true;
        // 0.15 × 255 = 38.25 → 38, whose 16-bit form 38 × 257 = 9766 differs from 0.15 × 65535 →
        // 9830, so the two forms differ.
        QTest::newRow("0.15") << 0.15 << 38 << false;
        // 0.3 × 255 = 76.5, rounded up to 77.
        QTest::newRow("0.3 rounds up") << 0.3 << 77 << false;
    }
    // Both keep the colour; the byte form holds a whole 0..255 step, the other the fraction itself.
    void alphaForms() {
        QFETCH(qreal, alpha);
        QFETCH(int, byteAlpha);
        QFETCH(bool, same);
        const QColor c(12, 34, 56);
        const QColor exact = color::withAlpha(c, alpha);
        const QColor byte = color::withByteAlpha(c, alpha);
        QCOMPARE(byte.rgb(), c.rgb());
        QCOMPARE(exact.rgb(), c.rgb());
        QCOMPARE(byte.alpha(), byteAlpha);
        // A byte alpha widens to 16 bits as byte × 257, so 255 becomes 65535.
        QCOMPARE(byte.rgba64().alpha(), quint16(byteAlpha * 257));
        QCOMPARE(exact.rgba64().alpha(), quint16(qRound(alpha * 65535)));
        // The two forms agree only at 0 and 1, where the fraction is already a whole byte step.
        QCOMPARE(exact == byte, same);
    }

    void css() {
        QCOMPARE(color::css(QColor(1, 2, 3, 4)), QStringLiteral("rgba(1,2,3,4)"));
        // css writes the byte alpha, so 0.15 appears as 38.
        QCOMPARE(color::css(color::withByteAlpha(Qt::white, 0.15)), QStringLiteral("rgba(255,255,255,38)"));
        QCOMPARE(color::css(QColor(Qt::black)), QStringLiteral("rgba(0,0,0,255)"));
    }
};

QTEST_MAIN(TstColorMath)
#include "tst_color_math.moc"
