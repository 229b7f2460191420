/*
 * Paints a card of plain section text: a styled text view laid out inside a rounded card and
 * restyled in place when the skin changes. Header cards get a different shadow, extra top margin,
 * a taller line height and a gold gradient strip, which is painted over the card's top edge after
 * the base card paint.
 */
#include "screens/reader/section_body_card.h"

#include "screens/reader/reader_look.h"
#include "ui/color_math.h"
#include "widgets/styled_text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace lumavo {

namespace {
constexpr int kStrip = 4;
constexpr qreal kRadius = 16;
} // namespace

SectionBodyCard::SectionBodyCard(Kind kind, const QString& text, const ReaderSkin& skin, QWidget* parent)
    : ReaderCard(parent), m_kind(kind), m_skin(skin), m_text(nullptr) {
    setObjectName(kind == Kind::Header ? QStringLiteral("headerCard") : QStringLiteral("rawCard"));
    setRadius(kRadius);
    setShadow(kind == Kind::Header ? Shadow{color::withAlpha(Qt::black, 0.06), QPointF(0, 3), 12}
                                   : Shadow{color::withAlpha(QColor(0xFFD4A574), 0.08), QPointF(0, 3), 10});
    auto* layout = new QVBoxLayout(this);
    // Header cards leave kStrip pixels more at the top so the gold strip does not overlap the
    // text.
    layout->setContentsMargins(20, kind == Kind::Header ? kStrip + 20 : 20, 20, 20);
    m_text = buildStyledText(text, textStyle());
    layout->addWidget(m_text);
    // setSkin fills the card colour and reapplies the text style, so m_text must already exist
    // here.
    setSkin(skin);
}

TextStyle SectionBodyCard::textStyle() const {
    return ReaderLook::style(15, QFont::Bold, m_skin.text, m_kind == Kind::Header ? 2.0 : 1.9);
}

void SectionBodyCard::setSkin(const ReaderSkin& skin) {
    m_skin = skin;
    setColor(skin.card);
    m_text->setTextStyle(textStyle());
}

void SectionBodyCard::paintEvent(QPaintEvent* e) {
    ReaderCard::paintEvent(e);
    if (m_kind != Kind::Header)
        return;
    const QRectF box = boxRect();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(box, kRadius, kRadius);
    QPainterPath strip;
    strip.addRect(QRectF(box.left(), box.top(), box.width(), kStrip));
    QLinearGradient gold(box.topLeft(), box.topRight());
    gold.setColorAt(0, QColor(0xFFD4A574));
    gold.setColorAt(1, QColor(0xFFE8C9A0));
    // Intersecting with the rounded outline keeps the strip's top corners rounded like the card's.
    p.fillPath(card.intersected(strip), gold);
}

} // namespace lumavo
