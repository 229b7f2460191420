#pragma once

#include "ui/card_painter.h"

#include <QWidget>
#include <optional>

namespace lumavo {

// A card: a rounded box with a soft shadow, painted by itself. Put a layout in it as in any widget; the
// card keeps room for its shadow in its contents margins, so the layout's margins are the card's padding.
//
//     auto* card = new Card;                          // the theme's colour, radius 12, elevation 2
//     card->setColor(QColor(0xFFFFF8E1));
//     card->setBorder(QColor(0x80D4A574), 1);
//     auto* layout = new QVBoxLayout(card);
//
// Unset colour, radius and elevation follow the theme, also through a light/dark switch.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const;
    void setRadius(qreal radius);
    qreal radius() const;
    void setElevation(qreal elevation);
    // A shadow of its own instead of the elevation's (e.g. a tinted one).
    void setShadow(const Shadow& shadow);
    Shadow shadow() const;
    void setBorder(const QColor& color, qreal width = 1);
    // The box itself, inside the room kept for the shadow.
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void updateMargins();

    QColor m_color;
    std::optional<qreal> m_radius, m_elevation;
    std::optional<Shadow> m_shadow;
    QColor m_border;
    qreal m_borderWidth = 0;
};

} // namespace lumavo
