/*
 * Static builders for the pieces pages share: fonts and plain-text labels, an indeterminate busy
 * bar, a centred loading ring, the grey empty-list text, a transparent body scroll area, raised
 * gradient cards and white icon tiles. Each call returns a new widget with no parent; adding it to
 * a layout gives it one. bodyScroll and setScrollContent are used as a pair, the first making the
 * viewport transparent and the second the content. raised() and shadowRoom() use the same offset
 * and kShadowBlur, so the room a layout gives back matches the shadow a raised card draws.
 */
#include "screens/page_parts.h"

#include "ui/gradient_card.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/progress_ring.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"
#include "widgets/reader_surface.h"

#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

QFont PageParts::appFont(int px, bool bold) {
    // Only the pixel size and, for bold, the weight replace the theme's base font; not bold keeps
    // the base weight rather than forcing Normal.
    QFont f = ThemeController::current().baseFont();
    f.setPixelSize(px);
    if (bold)
        f.setWeight(QFont::Bold);
    return f;
}

QLabel* PageParts::label(const QString& text, qreal px, bool bold, LabelFont font, const QColor& color,
                         const char* objectName) {
    auto* l = new QLabel(text);
    // Plain text, so text that looks like markup is never rendered as rich text.
    l->setTextFormat(Qt::PlainText);
    if (objectName)
        l->setObjectName(QLatin1String(objectName));
    // A Reader label gets `px` unrounded; an App label rounds it, so 13.5 becomes a 14 px font.
    if (font == LabelFont::Reader)
        ReaderSurface::setTextStyle(l, TextLook::sized(px, bold));
    else
        l->setFont(appFont(qRound(px), bold));
    // The default, invalid colour leaves the label on its inherited text colour.
    if (color.isValid())
        TextLook::setColor(l, color);
    return l;
}

QProgressBar* PageParts::busyBar(const QString& objectName) {
    auto* bar = new QProgressBar;
    bar->setObjectName(objectName);
    // A 0..0 range is what makes a QProgressBar run as a busy indicator with no known length.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(160, 4);
    return bar;
}

QWidget* PageParts::spinnerPage() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* ring = new ProgressRing(32, 3);
    ring->setObjectName(QStringLiteral("loadingRing"));
    // Equal stretches above and below centre the ring vertically on the page.
    column->addStretch();
    column->addWidget(ring, 0, Qt::AlignCenter);
    column->addStretch();
    return page;
}

QLabel* PageParts::emptyListLabel(const QString& objectName) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QPalette pal = label->palette();
    // A fixed grey through the palette, not taken from the theme.
    pal.setColor(QPalette::WindowText, QColor(0xFF9E9E9E));
    label->setPalette(pal);
    return label;
}

QScrollArea* PageParts::bodyScroll(const QString& objectName) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(objectName);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With no viewport fill and, in setScrollContent, no content fill, the page's background shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    KeyboardNav::installScrollKeys(scroll, scroll);
    return scroll;
}

QMargins PageParts::shadowRoom() {
    return CardPainter::shadowMargins({QColor(Qt::black), QPointF(0, 2), kShadowBlur});
}

void PageParts::setScrollContent(QScrollArea* scroll, QWidget* content) {
    scroll->setWidget(content);
    // setWidget() turned the fill on; a filled content keeps the palette it was first polished with.
    content->setAutoFillBackground(false);
}

GradientCard* PageParts::raised(QRgb from, QRgb to, const QString& objectName) {
    auto* card = new GradientCard;
    card->setObjectName(objectName);
    card->setGradient(QColor::fromRgba(from), QColor::fromRgba(to));
    card->setRadius(16);
    // The shadow's alpha is set to 0.3 whatever alpha `to` itself has.
    QColor shadow = QColor::fromRgba(to);
    shadow.setAlphaF(0.3f);
    card->setShadow({shadow, QPointF(0, 2), kShadowBlur});
    return card;
}

GradientCard* PageParts::iconTile(QStringView icon, int iconPx, qreal fillAlpha, qreal radius) {
    auto* tile = new GradientCard;
    QColor fill(Qt::white);
    fill.setAlphaF(float(fillAlpha));
    tile->setColor(fill);
    tile->setRadius(radius);
    // The tile is 44 x 44 whatever `iconPx` is; the zero-margin layout centres the icon in the
    // whole tile.
    tile->setFixedSize(44, 44);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Icons::label(icon, iconPx, Qt::white), 0, Qt::AlignCenter);
    return tile;
}

} // namespace lumavo
