/*
 * Shows a flat list of RecordRow values as cards, where one card can span many rows: a GroupHead
 * opens a card, ItemHead, Version and Cell rows sit in a tinted box inside it, ItemEnd closes the
 * box and GroupEnd closes the card. A single routine, runRow, measures each row, places its
 * buttons and paints it, so heights, hit areas and pixels come from the same arithmetic. The view
 * owns the rows; its model holds only a pointer to them and the indices of the rows left visible
 * after folded groups are filtered out. The delegate paints through runRow and adds a hover shade
 * and focus ring on rows that open on a tap. Mouse releases are hit-tested against the same button
 * rects and turn into buttonClicked, a fold toggle or rowClicked.
 */
#include "widgets/record_list_view.h"

#include "ui/card_painter.h"
#include "ui/color_math.h"
#include "ui/focus_modality.h"
#include "ui/focus_ring.h"
#include "ui/icons.h"
#include "ui/theme_controller.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <algorithm>

namespace lumavo {

namespace {

using Kind = RecordRow::Kind;

constexpr int kMargin = 16;   // list edge to card
constexpr int kCardPad = 12;  // card edge to its contents
constexpr int kBoxPad = 10;   // tinted box edge to its contents
constexpr int kInnerPad = 10; // white version box edge to its text
constexpr int kCardGap = 12;  // above a card
constexpr qreal kRadius = 12;
constexpr qreal kBoxRadius = 10;
constexpr qreal kInnerRadius = 8;

const QColor kGrey(0xFF9E9E9E);

// Read from the theme on every call, so rows repaint in the current theme's colours without being
// rebuilt.
bool isDark() {
    return ThemeController::current().isDark();
}
QColor cardFill() {
    return ThemeController::current().card.color;
}
QColor darkText() {
    // Main text colour: white at alpha 222 of 255 on a dark theme, dark grey on a light one.
    return isDark() ? QColor(255, 255, 255, 222) : QColor(0xFF424242);
}
// Grey at alpha 40, the thin border of the inner white boxes of Version and Cell rows.
QColor faintBorder() {
    return QColor(158, 158, 158, 40);
}

// Starts from the application font, not the widget's, and sets a whole pixel size: 11.5 becomes
// 12, and anything under 1.5 becomes 1.
QFont fontOf(qreal px, bool bold = false) {
    QFont f = QApplication::font();
    f.setPixelSize(qMax(1, qRound(px)));
    f.setBold(bold);
    return f;
}

// Lays `text` out in `width` from the top of `box` (line height a multiple of the pixel size, 0 the
// font's own) and paints it when there is a painter; at most `maxLines` lines (0: all), the last cut with
// an ellipsis. Returns the height used.
int textBlock(QPainter* p, QString text, const QFont& font, const QColor& color, QPoint topLeft, int width,
              qreal lineHeight = 0, int maxLines = 0) {
    // Empty text takes no height, which is what lets optional subtitles and details add nothing to
    // a row.
    if (text.isEmpty() || width <= 0)
        return 0;
    // The layout breaks lines at a line separator, so hard breaks in the text become lines of the
    // one paragraph.
    text.replace(u'\n', QChar::LineSeparator);
    const QFontMetricsF fm(font);
    // The multiple of the pixel size relies on a pixel-sized font as fontOf gives; e.g. size 15
    // with lineHeight 1.6 gives 24 px per line.
    const qreal lh = lineHeight > 0 ? font.pixelSize() * lineHeight : fm.height();
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks at word boundaries, and inside a word only when that word alone is wider than the
    // line.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    qreal y = 0;
    int elideFrom = -1;
    qreal elideY = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // True on the final allowed line: with maxLines 2 it holds when the second line (lines ==
        // 1) is being made.
        const bool last = maxLines > 0 && lines == maxLines - 1;
        // The text goes on past the final allowed line, so that line is not positioned; its start
        // and top are kept to draw it elided, and it still counts a full line of height.
        if (last && line.textStart() + line.textLength() < text.size()) {
            elideFrom = line.textStart();
            elideY = y;
            y += lh;
            ++lines;
            break;
        }
        // Each line is centred vertically in its slot of height lh, so a taller line height adds
        // space evenly above and below.
        line.setPosition(QPointF(0, y + (lh - line.height()) / 2));
        y += lh;
        ++lines;
        // Stops after maxLines lines even when the text ends exactly there, leaving later lines
        // uncreated.
        if (maxLines > 0 && lines == maxLines)
            break;
    }
    layout.endLayout();
    if (p) {
        p->setPen(color);
        p->setFont(font);
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // The line kept for eliding and anything after it were never positioned, so drawing
            // stops there.
            if (elideFrom >= 0 && line.textStart() >= elideFrom)
                break;
            line.draw(p, topLeft);
        }
        if (elideFrom >= 0) {
            // The rest of the text from the elided line on, joined onto one line so elidedText can
            // end it with an ellipsis within the width.
            QString rest = text.mid(elideFrom);
            rest.replace(QChar::LineSeparator, u' ');
            const QString shown = fm.elidedText(rest, Qt::ElideRight, width);
            p->drawText(QRectF(topLeft.x(), topLeft.y() + elideY, width, lh),
                        Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
    }
    // Rounded up so rows never cut a fraction of a pixel: three lines of 20.4 px give 62.
    return qCeil(y);
}

int lineHeightOf(const QFont& f) {
    return QFontMetrics(f).height();
}

// Icons are glyphs of an icon font, drawn centred in `r` at `size`.
void drawIcon(QPainter& p, const QString& name, const QRect& r, int size, const QColor& color) {
    p.setFont(Icons::font(size));
    p.setPen(color);
    p.drawText(r, Qt::AlignCenter, Icons::glyph(name));
}

// A rounded box cut to the row: only its stretch inside `clip` is painted, so rows above and below paint
// the rest. `open` says which ends run on beyond the row.
void paintStretch(QPainter& p, const QRect& clip, int left, int right, int top, int bottom, bool openTop,
                  bool openBottom, qreal radius, const QColor& fill, const QColor& border) {
    // An open end is pushed this far past the clip so its rounded corners fall outside and the
    // visible stretch has straight sides; radius 12 gives 26 px.
    const int reach = int(radius) * 2 + 2;
    // Half-pixel offsets put the 1 px border on pixel centres, so it is drawn sharp.
    QRectF box(left + 0.5, (openTop ? clip.top() - reach : top) + 0.5, right - left - 1, 0);
    box.setBottom((openBottom ? clip.bottom() + reach : bottom) - 0.5);
    p.save();
    p.setClipRect(clip);
    p.setRenderHint(QPainter::Antialiasing);
    // A border only when it is valid and not fully transparent; otherwise the box is fill alone.
    p.setPen(border.isValid() && border.alpha() > 0 ? QPen(border, 1) : Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(box, radius, radius);
    p.restore();
}

// The button rects are in the same coordinates as the row rect given to runRow; height is the
// row's full height.
struct Geometry {
    QList<QRect> buttons;
    int height = 0;
};

// One routine measures, lays out the buttons and paints (with a painter), so the three never disagree.
Geometry runRow(const RecordRow& row, const QRect& rect, QPainter* p) {
    // E.g. a row at x 0 and 400 wide: card 16–384, card contents 28–372, box contents 38–362.
    Geometry g;
    const int w = rect.width();
    const int x0 = rect.left();
    const int y0 = rect.top();
    const int cardL = x0 + kMargin, cardR = x0 + w - kMargin;
    const int inL = cardL + kCardPad, inR = cardR - kCardPad;
    const int boxInL = inL + kBoxPad, boxInR = inR - kBoxPad;

    // The card's and the tinted box's sides behind the rows inside them.
    const auto cardSides = [&](bool openTop, bool openBottom, int top, int bottom) {
        // Without a painter this does nothing, so measuring passes skip all painting.
        if (p)
            paintStretch(*p, rect, cardL, cardR, top, bottom, openTop, openBottom, kRadius, cardFill(),
                         row.border);
    };
    const auto boxSides = [&](bool openTop, bool openBottom, int top, int bottom) {
        // Rows with no valid tint have no tinted box at all.
        if (p && row.tint.isValid())
            paintStretch(*p, rect, inL, inR, top, bottom, openTop, openBottom, kBoxRadius, row.tint, {});
    };

    switch (row.kind) {
    // Grey text straight on the list background at the card edges, with 10 px above and 2 below.
    case Kind::Caption: {
        const QFont f = fontOf(row.titlePx);
        const int h = textBlock(p, row.title, f, kGrey, {cardL, y0 + 10}, cardR - cardL);
        g.height = 10 + h + 2;
        break;
    }
    case Kind::Banner: {
        const QFont f = fontOf(13);
        // Text starts after 12 px padding, a 20 px icon and an 8 px gap; it ends before a 6 px
        // gap, an 18 px arrow and 12 px padding.
        const int textL = cardL + 12 + 20 + 8, textR = cardR - 12 - 18 - 6;
        const int th = textBlock(nullptr, row.title, f, row.accent, {}, textR - textL);
        // At least 44 px tall, otherwise the text with 12 px above and below; one 17 px line gives
        // 41, so 44.
        const int boxH = qMax(44, th + 24);
        g.height = 10 + boxH;
        if (p) {
            const QRect box(cardL, y0 + 10, cardR - cardL, boxH);
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(row.tint);
            p->drawRoundedRect(QRectF(box), 12, 12);
            p->restore();
            drawIcon(*p, row.icon, QRect(cardL + 12, box.top(), 20, boxH), 18, row.accent);
            textBlock(p, row.title, f, row.accent, {textL, box.top() + (boxH - th) / 2}, textR - textL);
            drawIcon(*p, QStringLiteral("arrow_forward_ios"), QRect(textR + 6, box.top(), 18, boxH), 14,
                     row.accent);
        }
        break;
    }
    // Opens a card: its top corners are rounded and its bottom runs on into the rows that follow.
    case Kind::GroupHead: {
        const int top = y0 + kCardGap;
        const bool withIcon = !row.icon.isEmpty();
        const QFont tf = fontOf(row.titlePx, true);
        const QFont sf = fontOf(12);
        // Room at the right for a 24 px fold arrow, or for the meta text plus 4; the 6 px gap
        // before it is added only when there is something there.
        const int trailW =
            row.expandable ? 24 : (row.meta.isEmpty() ? 0 : QFontMetrics(sf).horizontalAdvance(row.meta) + 4);
        const int textL = inL + (withIcon ? 26 : 0), textR = inR - trailW - (trailW ? 6 : 0);
        const int th = textBlock(nullptr, row.title, tf, row.accent, {}, textR - textL);
        const int sh =
            row.subtitle.isEmpty() ? 0 : 3 + textBlock(nullptr, row.subtitle, sf, kGrey, {}, textR - textL);
        g.height = kCardGap + kCardPad + th + sh + 8;
        if (p) {
            // The bottom argument is unused, since the bottom end is open.
            cardSides(false, true, top, 0);
            if (withIcon)
                drawIcon(*p, row.icon, QRect(inL, top + kCardPad, 20, th), 18, row.accent);
            textBlock(p, row.title, tf, row.accentTitle ? row.accent : darkText(), {textL, top + kCardPad},
                      textR - textL);
            if (sh)
                textBlock(p, row.subtitle, sf, kGrey, {textL, top + kCardPad + th + 3}, textR - textL);
            const QRect trail(inR - trailW, top + kCardPad, trailW, th);
            if (row.expandable)
                drawIcon(*p, row.folded ? QStringLiteral("expand_more") : QStringLiteral("expand_less"),
                         trail, 22, kGrey);
            else if (!row.meta.isEmpty()) {
                p->setFont(sf);
                p->setPen(kGrey);
                p->drawText(trail, Qt::AlignRight | Qt::AlignVCenter, row.meta);
            }
        }
        break;
    }
    // Top of the tinted box: chip, title and meta share one 28 px line on the left, buttons on the
    // right.
    case Kind::ItemHead: {
        const int top = y0 + 8;
        const QFont tf = fontOf(row.titlePx, true);
        const QFont mf = fontOf(12);
        const QFont bf = fontOf(12);
        const int rowH = 28;
        int x = boxInL;
        QRect chipRect;
        if (!row.chip.isEmpty()) {
            const QFont cf = fontOf(12, true);
            // The 22 px chip is centred in the 28 px line, 3 px from its top.
            chipRect = QRect(x, top + kBoxPad + (rowH - 22) / 2,
                             QFontMetrics(cf).horizontalAdvance(row.chip) + 16, 22);
            // right() is left + width − 1, so the title begins 10 px after the chip's last pixel.
            x = chipRect.right() + 9;
        }
        int buttonL = boxInR;
        // Buttons are placed leftward from the box's right edge in list order, so the first button
        // is rightmost and each rect keeps the index of its button; each is text width + 16.
        for (const RowButton& b : row.buttons) {
            const int bw = QFontMetrics(bf).horizontalAdvance(b.text) + 16;
            buttonL -= bw;
            g.buttons.append(QRect(buttonL, top + kBoxPad, bw, rowH));
        }
        g.height = 8 + kBoxPad + rowH + 2;
        if (p) {
            cardSides(true, true, 0, 0);
            // The box begins in this row with rounded top corners and runs on below.
            boxSides(false, true, top, 0);
            if (!chipRect.isNull()) {
                p->save();
                p->setRenderHint(QPainter::Antialiasing);
                p->setPen(Qt::NoPen);
                p->setBrush(color::withAlpha(row.accent, 0.15));
                p->drawRoundedRect(QRectF(chipRect), 11, 11);
                p->restore();
                p->setFont(fontOf(12, true));
                p->setPen(row.accent);
                p->drawText(chipRect, Qt::AlignCenter, row.chip);
            }
            // Title and meta share what is left between the chip and the leftmost button, clamped
            // at 0 width.
            const QRect line(x, top + kBoxPad, qMax(0, buttonL - x), rowH);
            QString shownTitle = row.title;
            int tw = 0;
            if (!shownTitle.isEmpty()) {
                p->setFont(tf);
                p->setPen(row.accent);
                shownTitle = QFontMetrics(tf).elidedText(shownTitle, Qt::ElideRight, line.width());
                p->drawText(line, Qt::AlignLeft | Qt::AlignVCenter, shownTitle);
                // The meta text starts 8 px after the title as drawn, elided or not.
                tw = QFontMetrics(tf).horizontalAdvance(shownTitle) + 8;
            }
            if (!row.meta.isEmpty()) {
                p->setFont(mf);
                p->setPen(kGrey);
                p->drawText(line.adjusted(tw, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, row.meta);
            }
            for (int i = 0; i < row.buttons.size(); ++i) {
                p->setFont(bf);
                p->setPen(row.buttons[i].color.isValid() ? row.buttons[i].color : kGrey);
                p->drawText(g.buttons[i], Qt::AlignCenter, row.buttons[i].text);
            }
        }
        break;
    }
    // Both are white boxes inside the tinted box; Version has its time (subtitle) above the text,
    // Cell a 100 px grey label (subtitle) to the left of it.
    case Kind::Version:
    case Kind::Cell: {
        const int top = y0 + 6;
        const int boxL = boxInL, boxR = boxInR;
        const int l = boxL + kInnerPad, r = boxR - kInnerPad;
        const QFont tf = fontOf(row.titlePx);
        int contentH = 0;
        if (row.kind == Kind::Version) {
            const QFont timeF = fontOf(11.5);
            const int timeH = qMax(20, lineHeightOf(timeF));
            const int textH = textBlock(nullptr, row.title, tf, darkText(), {}, r - l, row.lineHeight);
            contentH = timeH + 4 + textH;
            // One rect is made whenever there are buttons, at the top right beside the time, so
            // only button 0 can be hit.
            if (!row.buttons.isEmpty())
                g.buttons.append(QRect(r - 24, top + kInnerPad - 2, 28, timeH + 4));
            if (p) {
                cardSides(true, true, 0, 0);
                boxSides(true, true, 0, 0);
                CardPainter::paint(*p, QRectF(boxL, top, boxR - boxL, kInnerPad * 2 + contentH), cardFill(),
                                   kInnerRadius, {}, faintBorder(), 1);
                p->setFont(timeF);
                p->setPen(kGrey);
                // The time stops 28 px short of the right edge, leaving the button's room free.
                p->drawText(QRect(l, top + kInnerPad, r - l - 28, timeH), Qt::AlignLeft | Qt::AlignVCenter,
                            row.subtitle);
                textBlock(p, row.title, tf, darkText(), {l, top + kInnerPad + timeH + 4}, r - l,
                          row.lineHeight);
            }
        } else {
            const QFont lf = fontOf(11);
            const int labelW = 100;
            const int textL = l + labelW + 8, textR = r - 30;
            const int lh = textBlock(nullptr, row.subtitle, lf, kGrey, {}, labelW);
            const int th = textBlock(nullptr, row.title, tf, darkText(), {}, textR - textL, row.lineHeight);
            // The tallest of label and text, but at least 24: a 15 px label beside three 24 px
            // lines gives 72.
            contentH = std::max({lh, th, 24});
            if (!row.buttons.isEmpty())
                g.buttons.append(QRect(r - 26, top + kInnerPad + (contentH - 28) / 2, 28, 28));
            if (p) {
                cardSides(true, true, 0, 0);
                boxSides(true, true, 0, 0);
                CardPainter::paint(*p, QRectF(boxL, top, boxR - boxL, kInnerPad * 2 + contentH), cardFill(),
                                   kInnerRadius, {}, faintBorder(), 1);
                textBlock(p, row.subtitle, lf, kGrey, {l, top + kInnerPad + (contentH - lh) / 2}, labelW);
                textBlock(p, row.title, tf, darkText(), {textL, top + kInnerPad}, textR - textL,
                          row.lineHeight);
            }
        }
        // Both kinds draw a delete glyph in the first button rect.
        if (p && !g.buttons.isEmpty())
            drawIcon(*p, QStringLiteral("delete_outline"), g.buttons[0], 16, kGrey);
        g.height = 6 + kInnerPad * 2 + contentH;
        break;
    }
    // Closes the tinted box with rounded bottom corners kBoxPad below the row top; the card runs
    // on.
    case Kind::ItemEnd:
        g.height = kBoxPad;
        if (p) {
            cardSides(true, true, 0, 0);
            boxSides(true, false, 0, y0 + kBoxPad);
        }
        break;
    // Closes the card with rounded bottom corners kCardPad below the row top.
    case Kind::GroupEnd:
        g.height = kCardPad;
        if (p)
            cardSides(true, false, 0, y0 + kCardPad);
        break;
    // A card of its own with a shadow; the right 22 px of its contents is kept for the arrow.
    case Kind::NoteCard: {
        const int top = y0 + 6;
        const QFont tf = fontOf(15, true);
        const QFont pf = fontOf(13);
        const QFont mf = fontOf(12);
        const int l = cardL + 16, r = cardR - 16 - 22;
        const int titleH = lineHeightOf(tf);
        const int previewH = 2 * lineHeightOf(pf); // two lines kept, so every card is as tall
        const int metaH = lineHeightOf(mf);
        const int cardH = 14 + titleH + 4 + previewH + 6 + metaH + 14;
        g.height = 6 + cardH + 6;
        if (p) {
            const Shadow shadow = CardPainter::shadowForElevation(2, isDark());
            CardPainter::paint(*p, QRectF(cardL, top, cardR - cardL, cardH), cardFill(), kRadius, shadow);
            p->setFont(tf);
            p->setPen(darkText());
            p->drawText(QRect(l, top + 14, r - l, titleH), Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(tf).elidedText(row.title, Qt::ElideRight, r - l));
            // The preview is cut to two lines with an ellipsis on the second.
            textBlock(p, row.subtitle, pf, isDark() ? QColor(255, 255, 255, 170) : QColor(0xFF616161),
                      {l, top + 14 + titleH + 4}, r - l, 0, 2);
            p->setFont(mf);
            p->setPen(kGrey);
            p->drawText(QRect(l, top + 14 + titleH + 4 + previewH + 6, r - l, metaH),
                        Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(mf).elidedText(row.meta, Qt::ElideRight, r - l));
            drawIcon(*p, QStringLiteral("arrow_forward_ios"), QRect(r + 4, top, 18, cardH), 14, kGrey);
        }
        break;
    }
    // Stacks a chip with meta, the title, an optional grey detail and an optional green extra,
    // then a 34 px row of buttons at the bottom right.
    case Kind::PrayerCard: {
        const int top = y0 + 6;
        const int l = cardL + 16, r = cardR - 16;
        const QFont cf = fontOf(12, true), df = fontOf(12), tf = fontOf(15, true), sf = fontOf(13),
                    af = fontOf(12), bf = fontOf(13);
        int y = top + 14;
        const int chipH = 22;
        const QRect chipRect(l, y, QFontMetrics(cf).horizontalAdvance(row.chip) + 16, chipH);
        y += chipH + 8;
        const int th = textBlock(nullptr, row.title, tf, darkText(), {}, r - l);
        const int titleY = y;
        y += th;
        int detailY = 0, dh = 0;
        if (!row.subtitle.isEmpty()) {
            detailY = y + 4;
            dh = textBlock(nullptr, row.subtitle, sf, kGrey, {}, r - l);
            y = detailY + dh;
        }
        int extraY = 0, eh = 0;
        if (!row.extra.isEmpty()) {
            extraY = y + 6;
            eh = textBlock(nullptr, row.extra, af, QColor(0xFF388E3C), {}, r - l);
            y = extraY + eh;
        }
        y += 6;
        // Buttons are laid leftward from 8 px past the content edge, from the last to the first,
        // so rects stays in button order; each is 8 padding, 18 icon, 4 gap, text and 8 padding.
        int bx = r + 8;
        QList<QRect> rects;
        for (qsizetype i = row.buttons.size() - 1; i >= 0; --i) {
            const int bw = 8 + 18 + 4 + QFontMetrics(bf).horizontalAdvance(row.buttons[i].text) + 8;
            bx -= bw;
            rects.prepend(QRect(bx, y, bw, 34));
        }
        g.buttons = rects;
        y += 34 + 8;
        // The card runs from top to 8 px below the buttons, with 6 px of row above and below it.
        const int cardH = y - top;
        g.height = 6 + cardH + 6;
        if (p) {
            const Shadow shadow = CardPainter::shadowForElevation(2, isDark());
            CardPainter::paint(*p, QRectF(cardL, top, cardR - cardL, cardH), cardFill(), kRadius, shadow);
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setPen(Qt::NoPen);
            p->setBrush(color::withAlpha(row.chipColor, 0.1));
            p->drawRoundedRect(QRectF(chipRect), 8, 8);
            p->restore();
            p->setFont(cf);
            p->setPen(row.chipColor);
            p->drawText(chipRect, Qt::AlignCenter, row.chip);
            p->setFont(df);
            p->setPen(kGrey);
            // The meta text is right-aligned on the chip's line, in the room after the chip.
            p->drawText(QRect(chipRect.right() + 8, chipRect.top(), r - chipRect.right() - 8, chipH),
                        Qt::AlignRight | Qt::AlignVCenter, row.meta);
            textBlock(p, row.title, tf, darkText(), {l, titleY}, r - l);
            if (dh)
                textBlock(p, row.subtitle, sf, kGrey, {l, detailY}, r - l);
            if (eh)
                textBlock(p, row.extra, af, QColor(0xFF388E3C), {l, extraY}, r - l);
            for (int i = 0; i < row.buttons.size(); ++i) {
                const RowButton& b = row.buttons[i];
                // A button without a colour of its own takes the row's accent.
                const QColor c = b.color.isValid() ? b.color : row.accent;
                const QRect br = rects[i];
                drawIcon(*p, b.icon, QRect(br.left() + 8, br.top(), 18, br.height()), 18, c);
                p->setFont(bf);
                p->setPen(c);
                p->drawText(br.adjusted(8 + 18 + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, b.text);
            }
        }
        break;
    }
    }
    return g;
}

// Where a row that a tap opens can be tapped (its card or box), with the room free around it for the focus
// ring; an empty rect for rows that a tap does not open.
QRect tapArea(const RecordRow& row, const QRect& rect, int* room) {
    // Must match runRow: a note card sits 6 px in from the row's top and bottom, a banner 10 px
    // from its top. The default case leaves *room untouched, so callers set it first.
    const int cardL = rect.left() + kMargin, cardR = rect.left() + rect.width() - kMargin;
    switch (row.kind) {
    case Kind::NoteCard:
        *room = 3;
        return QRect(cardL, rect.top() + 6, cardR - cardL, rect.height() - 12);
    case Kind::Banner:
        *room = 0;
        return QRect(cardL, rect.top() + 10, cardR - cardL, rect.height() - 10);
    default:
        return {};
    }
}

// The same kinds tapArea gives an area to and mouseReleaseEvent emits rowClicked for.
bool opensOnTap(const RecordRow& row) {
    return row.kind == Kind::Banner || row.kind == Kind::NoteCard;
}

} // namespace

// Owns no rows: it points at the view's list and maps each shown position to an index in it, so it
// must be reset whenever that list or the shown indices change.
class RecordRowModel : public QAbstractListModel {
public:
    explicit RecordRowModel(QObject* parent) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_shown.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Only the title is served; painting reads the rows themselves through row().
        if (role == Qt::DisplayRole && index.isValid())
            return row(index.row()).title;
        return {};
    }
    // No bounds check: `i` must be below rowCount().
    const RecordRow& row(int i) const { return (*m_rows)[m_shown[i]]; }
    void reset(const QList<RecordRow>* rows, QList<int> shown) {
        beginResetModel();
        m_rows = rows;
        m_shown = std::move(shown);
        endResetModel();
    }

private:
    const QList<RecordRow>* m_rows = nullptr;
    QList<int> m_shown;
};

class RecordRowDelegate : public QStyledItemDelegate {
public:
    explicit RecordRowDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Assumes the view's model is a RecordRowModel, as the view's constructor sets.
        const auto* model = static_cast<const RecordRowModel*>(index.model());
        const RecordRow& row = model->row(index.row());
        // Saved and restored so the pens, fonts and clips runRow leaves do not reach the overlay
        // below.
        p->save();
        runRow(row, option.rect, p);
        p->restore();
        // A row that opens on a tap shows it: a shade under the pointer, the ring where the keyboard is.
        int room = 0;
        const QRect area = tapArea(row, option.rect, &room);
        if (area.isEmpty())
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(isDark() ? QColor(255, 255, 255, 14) : QColor(0, 0, 0, 10));
            p->drawRoundedRect(QRectF(area), kRadius, kRadius);
        }
        // The ring also needs FocusModality::shows to allow it for this view.
        if ((option.state & QStyle::State_HasFocus) && FocusModality::shows(m_view))
            FocusRing::paint(*p, QRectF(area), kRadius, room);
        p->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const auto* model = static_cast<const RecordRowModel*>(index.model());
        // Rows span the viewport, and wrapped texts make their height depend on its width.
        const int width = qMax(1, m_view->viewport()->width());
        return {width, RecordListView::rowHeight(model->row(index.row()), width)};
    }

private:
    QListView* m_view;
};

RecordListView::RecordListView(QWidget* parent) : QListView(parent), m_model(new RecordRowModel(this)) {
    setObjectName(QStringLiteral("recordList"));
    setModel(m_model);
    setItemDelegate(new RecordRowDelegate(this));
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    // Per-pixel scrolling, since rows differ widely in height.
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Adjust relays the items on resize, so sizeHint runs again at the new width.
    setResizeMode(QListView::Adjust);
    // Items are laid out in batches of 200, so a long list does not hold up the event loop in one
    // go.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setMouseTracking(false);
    // Hover events give rows the State_MouseOver the delegate shades, and drive the cursor in
    // viewportEvent.
    viewport()->setAttribute(Qt::WA_Hover); // the shade under the pointer on rows a tap opens
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Transparent, so the page behind shows between and around the cards.
    setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    verticalScrollBar()->setSingleStep(24);
}

RecordListView::~RecordListView() = default;

void RecordListView::setRows(QList<RecordRow> rows) {
    // The model keeps a pointer to this same member, so it stays valid across assignments;
    // refreshShown resets the model to the new contents.
    m_rows = std::move(rows);
    refreshShown();
}

void RecordListView::refreshShown() {
    QList<int> shown;
    shown.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const RecordRow& r = m_rows[i];
        // Group heads and ends stay visible when folded, so a folded group still shows as a closed
        // card; rows with group < 0 never fold.
        const bool inner = r.kind != Kind::GroupHead && r.kind != Kind::GroupEnd;
        // Written on every row, heads included, so a head draws its expand arrow; the field must
        // be mutable to be set through a const reference.
        r.folded = r.group >= 0 && m_folded.contains(r.group);
        if (inner && r.folded)
            continue;
        shown.append(i);
    }
    // The keyboard stays on the same place of the list when the rows are replaced (a reload).
    const int current = currentIndex().row();
    m_model->reset(&m_rows, std::move(shown));
    if (current >= 0 && m_model->rowCount() > 0)
        setCurrentIndex(m_model->index(std::min(current, m_model->rowCount() - 1)));
}

QList<RecordRow> RecordListView::shownRows() const {
    QList<RecordRow> out;
    for (int i = 0; i < m_model->rowCount(); ++i)
        out.append(m_model->row(i));
    return out;
}

int RecordListView::shownCount() const {
    return m_model->rowCount();
}

const RecordRow& RecordListView::shownRow(int i) const {
    return m_model->row(i);
}

// The shown position of the first row `match` accepts, or −1.
int RecordListView::findShown(const std::function<bool(const RecordRow&)>& match) const {
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (match(m_model->row(i)))
            return i;
    return -1;
}

void RecordListView::setFolded(int group, bool folded) {
    // No change means no model reset, so the current row and scroll position stay.
    if (folded == m_folded.contains(group))
        return;
    if (folded)
        m_folded.insert(group);
    else
        m_folded.remove(group);
    refreshShown();
}

// Cached on the row per width; a measuring run at the origin with no painter suffices since
// heights do not depend on position, and a new width measures again.
int RecordListView::rowHeight(const RecordRow& row, int width) {
    if (row.cachedWidth != width) {
        row.cachedHeight = runRow(row, QRect(0, 0, width, 0), nullptr).height;
        row.cachedWidth = width;
    }
    return row.cachedHeight;
}

// The same runRow as painting, so hit areas match what is drawn.
QList<QRect> RecordListView::buttonRects(const RecordRow& row, const QRect& rect) {
    return runRow(row, rect, nullptr).buttons;
}

QPoint RecordListView::rowCenter(int shownIndex) {
    const QModelIndex index = m_model->index(shownIndex);
    // Scrolled into view first, so the returned point is a visible position in viewport
    // coordinates.
    scrollTo(index);
    return visualRect(index).center();
}

QPoint RecordListView::buttonCenter(int shownIndex, int button) {
    const QModelIndex index = m_model->index(shownIndex);
    scrollTo(index);
    const QList<QRect> rects = buttonRects(m_model->row(shownIndex), visualRect(index));
    // (−1, −1) when the row has no button of that index.
    return button >= 0 && button < rects.size() ? rects[button].center() : QPoint(-1, -1);
}

void RecordListView::mousePressEvent(QMouseEvent* e) {
    // Swallowed so the base view neither selects, drags nor moves the current row.
    e->accept(); // no selection, no drag
}

void RecordListView::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
}

// A click acts on release: a button first, else a fold toggle on an expandable head, else
// rowClicked on a banner or note card; other rows ignore it.
void RecordListView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid())
        return;
    // A copy: a handler may replace the rows.
    const RecordRow row = m_model->row(index.row());
    const QList<QRect> rects = buttonRects(row, visualRect(index));
    for (int i = 0; i < rects.size(); ++i) {
        if (rects[i].contains(e->position().toPoint())) {
            emit buttonClicked(row, i);
            return;
        }
    }
    if (row.kind == Kind::GroupHead && row.expandable) {
        setFolded(row.group, !isFolded(row.group));
        return;
    }
    if (row.kind == Kind::Banner || row.kind == Kind::NoteCard)
        emit rowClicked(row);
}

bool RecordListView::viewportEvent(QEvent* e) {
    // A pointing hand over rows a tap opens, the normal cursor elsewhere.
    if (e->type() == QEvent::HoverMove || e->type() == QEvent::HoverEnter) {
        const QModelIndex index = indexAt(static_cast<QHoverEvent*>(e)->position().toPoint());
        const bool tappable = index.isValid() && opensOnTap(m_model->row(index.row()));
        if (tappable)
            viewport()->setCursor(Qt::PointingHandCursor);
        else
            viewport()->unsetCursor();
    } else if (e->type() == QEvent::HoverLeave) {
        viewport()->unsetCursor();
    }
    return QListView::viewportEvent(e);
}

void RecordListView::keyPressEvent(QKeyEvent* e) {
    const QModelIndex current = currentIndex();
    const bool press = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space;
    // Return, Enter and Space open the current row when a tap would; other keys, such as arrows,
    // go to the base view.
    if (press && current.isValid() && opensOnTap(m_model->row(current.row()))) {
        e->accept();
        // A copy: a handler may replace the rows.
        const RecordRow row = m_model->row(current.row());
        emit rowClicked(row);
        return;
    }
    QListView::keyPressEvent(e);
}

void RecordListView::focusInEvent(QFocusEvent* e) {
    // The keyboard lands on the first row a tap opens, so the ring shows at once.
    if (!currentIndex().isValid()) {
        const int first = findShown(&opensOnTap);
        if (first >= 0)
            setCurrentIndex(m_model->index(first));
    }
    QListView::focusInEvent(e);
}

void RecordListView::resizeEvent(QResizeEvent* e) {
    QListView::resizeEvent(e);
}

} // namespace lumavo
