#pragma once

#include <QColor>
#include <QString>
#include <array>
#include <optional>

namespace lumavo {

// One of the reading surfaces' fixed colour sets. Only the four of `all()` exist.
struct ReaderSkin {
    QString id; // the stored value
    QString name;
    QColor background;
    QColor card;
    QColor text;
    QColor textSecondary;
    QColor accent;
    QColor muted;
    QColor border;
    bool dark = false;

    bool operator==(const ReaderSkin& other) const = default;

    // Catalogue order: paper, white, green, night.
    static const std::array<ReaderSkin, 4>& all();
    static const ReaderSkin& paper();
    static const ReaderSkin& white();
    static const ReaderSkin& green();
    static const ReaderSkin& night();
    static std::optional<ReaderSkin> byId(const QString& id);

    // `color` as an accent on this skin's cards: lifted to stay readable on a dark card.
    QColor onCard(const QColor& color) const;
    // The border of a card tinted with `color`.
    QColor onCardBorder(const QColor& color) const;
};

} // namespace lumavo
