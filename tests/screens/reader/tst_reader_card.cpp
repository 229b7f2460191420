// A tall reader card paints as its box painted whole, and hands no work to Qt's thread pool: on a long
// page every frame repaints the cards down the whole window, and the UI thread would wait for the pool's
// threads each time.
#include "screens/reader/reader_card.h"
#include "support/pool_starts.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace lumavo;

class TstReaderCard : public QObject {
    Q_OBJECT
private slots:
    void tallCardPaintsAsWholeWithoutThePool() {
        ReaderCard card;
        card.setRadius(14);
        card.setColor(Qt::white);
        card.setBorder(QColor(212, 165, 116, 90), 1);
        card.setShadow({QColor(212, 165, 116, 20), QPointF(0, 2), 8});
        card.resize(380, 760);
        QImage whole(card.size(), QImage::Format_ARGB32_Premultiplied);
        whole.fill(QColor(0xFFFDF8F3));
        QImage painted = whole;
        {
            QPainter p(&whole);
            ReaderCard::paintBox(p, card.rect().marginsRemoved(card.contentsMargins()), Qt::white, 14,
                                 card.shadow(), QColor(212, 165, 116, 90), 1);
        }
        const int before = test::poolStarts();
        card.render(&painted, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(test::poolStarts() - before, 0);
        QCOMPARE(painted, whole);
    }
};

QTEST_MAIN(TstReaderCard)
#include "tst_reader_card.moc"
