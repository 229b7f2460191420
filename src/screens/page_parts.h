#pragma once

#include <QColor>
#include <QFont>
#include <QStringView>

class QLabel;
class QProgressBar;
class QScrollArea;
class QString;

namespace lumavo {

class GradientCard;

// What the home and stage pages are built of alike: the busy bar while their file loads, the scroll area of
// their body, raised gradient cards and the icon tile at the start of a card.
class PageParts {
public:
    PageParts() = delete;

    // Where a label's font comes from: the app's base font at a fixed size, or the reader's text size and
    // font (a label inside a ReaderSurface, which restyles it on every change).
    enum class LabelFont { App, Reader };
    // A plain-text label of `px` logical pixels, bold or in the base weight; its text in `color` when that
    // is valid.
    static QLabel* label(const QString& text, qreal px, bool bold, LabelFont font, const QColor& color = {},
                         const char* objectName = nullptr);
    // The app's base font at `px` pixels.
    static QFont appFont(int px, bool bold);

    // A 160 x 4 bar that runs while nothing is known of the length.
    static QProgressBar* busyBar(const QString& objectName);
    // Frameless, as wide as the page (no horizontal bar), the page's background showing through.
    static QScrollArea* bodyScroll(const QString& objectName);

    // How far a raised card's shadow reaches.
    static constexpr int kShadowBlur = 6;

    // A card in a gradient from `from` to `to`, corners of 16, its shadow in `to` at 30 %.
    static GradientCard* raised(QRgb from, QRgb to, const QString& objectName);
    // A 44 x 44 tile of white at `fillAlpha` holding the icon, centred and white.
    static GradientCard* iconTile(QStringView icon, int iconPx, qreal fillAlpha, qreal radius);
};

} // namespace lumavo
