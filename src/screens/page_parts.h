#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QStringView>

class QLabel;
class QProgressBar;
class QScrollArea;
class QString;
class QWidget;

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
    // A page holding only a centred 32 px ring ("loadingRing"), for a list while it loads.
    static QWidget* spinnerPage();
    // The grey, centred, wrapped plain text a list shows in its place when it is empty.
    static QLabel* emptyListLabel(const QString& objectName);
    // Frameless, as wide as the page (no horizontal bar), the page's background showing through; Home,
    // End, Page Up and Page Down scroll it while it is shown.
    static QScrollArea* bodyScroll(const QString& objectName);

    // How far a raised card's shadow reaches.
    static constexpr int kShadowBlur = 6;
    // The room a card with such a shadow (offset 2 down) keeps around its box: gaps between cards are
    // measured between boxes, so a layout gives this room back.
    static QMargins shadowRoom();
    // Puts `content` in the scroll area, transparent: the page's own background (the skin's, the
    // theme's) shows through and follows every change of it.
    static void setScrollContent(QScrollArea* scroll, QWidget* content);

    // A card in a gradient from `from` to `to`, corners of 16, its shadow in `to` at 30 %.
    static GradientCard* raised(QRgb from, QRgb to, const QString& objectName);
    // A 44 x 44 tile of white at `fillAlpha` holding the icon, centred and white.
    static GradientCard* iconTile(QStringView icon, int iconPx, qreal fillAlpha, qreal radius);
};

} // namespace lumavo
