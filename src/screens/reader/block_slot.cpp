#include "screens/reader/block_slot.h"

#include "screens/reader/reader_card.h"
#include "screens/reader/section_block_card.h"
#include "ui/color_math.h"

#include <QApplication>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace lumavo {

namespace {
constexpr QRgb kReadingGreen = 0xFF4F8A56;
constexpr qreal kRadius = 14;
constexpr qreal kBorder = 3;
} // namespace

BlockSlot::BlockSlot(int number, QWidget* card, QWidget* parent)
    : QWidget(parent), m_number(number), m_card(card), m_fade(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("blk%1").arg(number));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(card);
    m_fade->setDuration(kAnimationMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toReal();
        update();
    });
}

void BlockSlot::setHighlighted(bool on) {
    if (on == m_on)
        return;
    m_on = on;
    if (on)
        takeFocusFromOtherCard();
    if (m_card)
        m_card->update(); // its focus ring gives way to the frame, and comes back after
    m_fade->stop();
    m_fade->setStartValue(m_shown);
    m_fade->setEndValue(on ? 1.0 : 0.0);
    m_fade->start();
}

void BlockSlot::takeFocusFromOtherCard() {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !m_card || focus->window() != window() || focus == this || isAncestorOf(focus))
        return;
    // Only a focus that marks another card moves: one in a text field or a button stays where it is.
    auto* otherCard = qobject_cast<SectionBlockCard*>(focus->parentWidget());
    const bool onCard = (otherCard && otherCard->header() == focus) || qobject_cast<BlockSlot*>(focus);
    if (!onCard)
        return;
    if (auto* card = qobject_cast<SectionBlockCard*>(m_card))
        card->header()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason); // a card without a header: Tab goes on from here
}

void BlockSlot::paintEvent(QPaintEvent*) {
    if (m_shown <= 0 || !m_card)
        return;
    // Round the card's own box: its geometry less the room it keeps for its shadow.
    const QRectF box = QRectF(m_card->geometry()).marginsRemoved(QMarginsF(m_card->contentsMargins()));
    const QRectF frame = box.adjusted(-kBorder, -kBorder, kBorder, kBorder);
    QPainter p(this);
    const Shadow glow{color::withAlpha(QColor(kReadingGreen), 0.28 * m_shown), {}, 12};
    ReaderCard::paintBox(p, frame, Qt::transparent, kRadius + kBorder, glow,
                         color::withAlpha(QColor(kReadingGreen), m_shown), kBorder);
}

} // namespace lumavo
