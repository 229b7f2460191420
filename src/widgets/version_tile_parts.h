#pragma once

#include "core/record_version.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;

namespace lumavo {

class Card;
class GrowingTextField;
class ProgressRing;

// The parts every tile that keeps versions shows (the answer tiles, the insight note tile), made in the
// tile and named with its prefix: the badge (<prefix>Badge), the field (<prefix>Field), the buttons
// "保存这一版" and "擦除全部" (<prefix>Save, <prefix>EraseAll), the loading ring (<prefix>Loading) and the
// list (<prefix>Versions: <prefix>SavedCount over the cards, each with <prefix>VersionTime and
// <prefix>VersionDelete). The tile places the badge and the field and lays out, names and fills the cards.
class VersionTileParts {
public:
    // The tile's skin and accent worked out into what the parts paint with.
    struct Look {
        bool dark = false;
        QColor accent;
        QColor ink; // the badge's text: the save button, the ring and the count too
        QColor muted;
        QColor cardBorder;
        QColor secondary; // the erase button
        // A text at `px` times the reader's text size.
        std::function<QFont(qreal px, std::optional<QFont::Weight> weight)> font;
    };

    VersionTileParts(QWidget* tile, QString prefix);

    QLabel* makeBadge();
    GrowingTextField* makeField();
    // The buttons, the ring and the list, at the end of `column`.
    void addControls(QVBoxLayout* column);

    QLabel* badge() const { return m_badge; }
    GrowingTextField* field() const { return m_field; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* eraseButton() const { return m_erase; }
    QVBoxLayout* cardsLayout() const { return m_cardsLayout; }

    void style(const Look& look);
    // "已保存 n 版".
    void setCount(qsizetype count);
    void showState(bool loading, bool anyVersion);

    // A card in the list for `version`: its time and delete button in a row, the text for the tile to add
    // below (card->layout()).
    Card* makeCard(const RecordVersion& version, std::function<void()> deleteTapped);
    void styleCard(Card* card, const Look& look) const;
    // Takes a card out of the list and deletes it later: this may run inside the click of its delete button.
    void dropCard(Card* card);

    // The tile's rounded box in its accent, `above` and `below` inside its top and bottom edges.
    static void paintBox(QWidget* tile, const QColor& accent, bool dark, int above, int below);
    // The colour a label or a text field draws its text in.
    static void setInk(QWidget* w, const QColor& color);

private:
    QString part(const char* name) const;

    QWidget* m_tile;
    QString m_prefix;
    QLabel* m_badge = nullptr;
    GrowingTextField* m_field = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_erase = nullptr;
    QWidget* m_ringHolder = nullptr;
    ProgressRing* m_ring = nullptr;
    QWidget* m_list = nullptr;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
};

} // namespace lumavo
