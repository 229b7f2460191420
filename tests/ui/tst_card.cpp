/*
 * Tests Card: for each elevation its contents margins leave room for the shadow, and a laid-out
 * child stays inside the painted box. Pixels read from grabbed images show a white rounded box
 * with a shadow that darkens a warm background. Default colour and radius follow the
 * ThemeController, and an explicit colour, shadow and border override them.
 */
#include "ui/card.h"
#include "ui/theme_controller.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;

class TstCard : public QObject {
    Q_OBJECT
private slots:
    void keepsRoomForItsShadow_data();
    void keepsRoomForItsShadow();
    void paintsARoundedBoxWithAShadow();
    void followsTheTheme();
    void ownColourAndBorder();
};

void TstCard::keepsRoomForItsShadow_data() {
    QTest::addColumn<qreal>("elevation");
    QTest::addColumn<bool>("shadow");
    // Elevation 0 gives no shadow, so the margins are all zero.
    QTest::newRow("flat") << 0.0 << false;
    QTest::newRow("card") << 2.0 << true;
    QTest::newRow("dialog") << 6.0 << true;
}

void TstCard::keepsRoomForItsShadow() {
    QFETCH(qreal, elevation);
    QFETCH(bool, shadow);
    Card card;
    card.setElevation(elevation);
    const QMargins m = card.contentsMargins();
    // Margins are non-null exactly when the elevation casts a shadow.
    QCOMPARE(!m.isNull(), shadow);
    if (shadow) // the shadow falls downwards: more room below than above
        QVERIFY(m.bottom() > m.top());
    auto* layout = new QVBoxLayout(&card);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* label = new QLabel("第 1 程");
    layout->addWidget(label);
    card.resize(300, 120);
    card.show();
    QTRY_VERIFY(label->isVisible());
    // The layout's own 16-pixel margins add onto the card's shadow margins, so the label starts at
    // m.left() + 16.
    QCOMPARE(label->geometry().left(), m.left() + 16);
    // boxRect is the painted box without the shadow margins; the label must lie wholly inside it.
    QVERIFY(card.boxRect().contains(label->geometry()));
}

void TstCard::paintsARoundedBoxWithAShadow() {
    QWidget host;
    host.setAutoFillBackground(true);
    QPalette p;
    // A warm, off-white background, so both the shadow's darkening and the cut corner can be told
    // apart from the white card.
    p.setColor(QPalette::Window, QColor(0xFFFDF8F3));
    host.setPalette(p);
    host.resize(300, 200);
    auto* card = new Card(&host);
    card->setColor(Qt::white);
    card->setRadius(12);
    card->setGeometry(20, 20, 200, 120);
    host.show();
    const QImage img = host.grab().toImage();
    // boxRect is in card coordinates; shifting it by the card's position gives host image
    // coordinates.
    const QRect box = card->boxRect().translated(card->pos());
    QCOMPARE(img.pixelColor(box.center()).rgb(), QColor(Qt::white).rgb());
    // The very corner is cut off by the radius, and the shadow darkens the background below the box.
    QVERIFY(img.pixelColor(box.topLeft()) != QColor(Qt::white));
    // Two pixels under the box, inside the downward shadow.
    const QColor below = img.pixelColor(box.center().x(), box.bottom() + 2);
    QVERIFY(below.lightness() < QColor(0xFFFDF8F3).lightness());
}

void TstCard::followsTheTheme() {
    // Starts in the light theme; a switch duration of 0 makes setDark change the card's colour at
    // once, with no wait before the check.
    ThemeController themes(false);
    themes.setSwitchDuration(0);
    Card card;
    QCOMPARE(card.color(), QColor(Qt::white));
    QCOMPARE(card.radius(), 12.0);
    themes.setDark(true);
    QCOMPARE(card.color(), QColor(0xFF2D2D2D));
}

void TstCard::ownColourAndBorder() {
    Card card;
    card.setColor(QColor(0xFFFFF8E1));
    card.setShadow({QColor(0x14D4A574), QPointF(0, 2), 8});
    card.setBorder(QColor(0xFFD4A574), 2);
    card.resize(200, 100);
    const QImage img = card.grab().toImage();
    const QRect box = card.boxRect();
    QCOMPARE(img.pixelColor(box.center()).rgb(), QColor(0xFFFFF8E1).rgb());
    // The centre of the top edge takes the 2-pixel border colour rather than the fill.
    QCOMPARE(img.pixelColor(box.center().x(), box.top()).rgb(), QColor(0xFFD4A574).rgb());
    // With a custom shadow the margins come from that shadow alone, through
    // CardPainter::shadowMargins.
    QCOMPARE(card.contentsMargins(), CardPainter::shadowMargins(card.shadow()));
}

QTEST_MAIN(TstCard)
#include "tst_card.moc"
