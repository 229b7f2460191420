#pragma once

#include "ui/card_painter.h"

#include <QColor>
#include <QWidget>

namespace lumavo {

// A rounded box filled with a gradient from its top-left to its bottom-right corner, with a shadow and an
// optional border, painted by itself (see CardPainter). Like Card it keeps room for its shadow in its
// contents margins, so a layout's margins are the card's padding. A clickable card takes focus by Tab and
// emits clicked() on a left click or on Enter / Space.
//
//     auto* card = new GradientCard;
//     card->setGradient(QColor(0xFF8B7355), QColor(0xFF6B5344));
//     card->setClickable(true);
//     connect(card, &GradientCard::clicked, ...);
class GradientCard : public QWidget {
    Q_OBJECT
public:
    explicit GradientCard(QWidget* parent = nullptr);

    void setGradient(const QColor& from, const QColor& to);
    void setColor(const QColor& color) { setGradient(color, color); }
    QColor fromColor() const { return m_from; }
    QColor toColor() const { return m_to; }
    void setRadius(qreal radius);
    qreal radius() const { return m_radius; }
    void setShadow(const Shadow& shadow);
    Shadow shadow() const { return m_shadow; }
    // A transparent colour or a width of 0: no border.
    void setBorder(const QColor& color, qreal width = 1);
    QColor borderColor() const { return m_border; }
    qreal borderWidth() const { return m_borderWidth; }
    void setClickable(bool clickable);
    bool isClickable() const { return m_clickable; }
    // The box itself, inside the room kept for the shadow.
    QRect boxRect() const;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QColor m_from = Qt::white, m_to = Qt::white;
    qreal m_radius = 12;
    Shadow m_shadow;
    QColor m_border;
    qreal m_borderWidth = 0;
    bool m_clickable = false;
    bool m_pressed = false;
};

} // namespace lumavo
