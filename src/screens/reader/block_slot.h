#pragma once

#include <QWidget>

class QVariantAnimation;
class QVBoxLayout;

namespace lumavo {

// The place of one readable card on the reading page, numbered from 0 in page order and named "blk" + the
// number. While read-aloud reads its card, it draws a green frame round the card's box (fading in and
// out over 220 ms); the frame sits in the room the card keeps for its shadow, so nothing moves. The
// keyboard's focus follows the reading from one card to the next, and the frame marks the card in place
// of its focus ring, so one card is marked at a time.
class BlockSlot : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 220;

    BlockSlot(int number, QWidget* card, QWidget* parent = nullptr);

    int number() const { return m_number; }
    QWidget* card() const { return m_card; }
    void setHighlighted(bool on);
    bool isHighlighted() const { return m_on; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void takeFocusFromOtherCard();

    int m_number;
    QWidget* m_card;
    bool m_on = false;
    qreal m_shown = 0;
    QVariantAnimation* m_fade;
};

} // namespace lumavo
