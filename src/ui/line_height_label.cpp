/*
 * Draws plain text wrapped to the widget's width with a line pitch of its own, and reports the
 * height that wrapping needs so that layouts can size the widget. layOut() is the one place that
 * breaks the text into lines. heightForWidth() runs it without drawing and caches the total per
 * width, while paintEvent() runs it again at the current width before drawing. Every change to the
 * text, the line height or the font goes through invalidate(), which empties the height cache and
 * the first-line width and asks the layout to query again.
 */
#include "ui/line_height_label.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

namespace lumavo {

namespace {

// Lays `text` out at `width` and calls `line` with each line and its top.
template <typename F>
qreal layOut(QTextLayout& layout, qreal width, qreal lineHeight, Qt::Alignment alignment, F&& line) {
    QTextOption option;
    // Breaking inside a word as a fallback lets a single long word still fit at any width rather
    // than run past the right edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(alignment);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (;;) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        // Clamped to one pixel, so that a zero or negative width from an early layout pass still
        // yields lines.
        l.setLineWidth(std::max<qreal>(width, 1));
        // The extra height goes half above, half below the line, as in the reading pages.
        const qreal h = lineHeight > 0 ? lineHeight : l.height();
        // Example: a pitch of 27.2 for a line whose own height is 19 places that line at y + 4.1,
        // and the next line starts 27.2 further down.
        l.setPosition(QPointF(0, y + (h - l.height()) / 2));
        line(l);
        y += h;
    }
    layout.endLayout();
    // The sum of every line's pitch, which is the height the caller reserves.
    return y;
}

QString prepared(const QString& text) {
    QString t = text;
    // Each newline becomes the Unicode line separator, which QTextLayout treats as a forced line
    // break.
    t.replace(u'\n', QChar::LineSeparator);
    return t;
}

} // namespace

LineHeightLabel::LineHeightLabel(const QString& text, QWidget* parent) : QWidget(parent), m_text(text) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LineHeightLabel::setText(const QString& text) {
    // Unchanged text keeps the cached heights; only a real change drops them.
    if (text == m_text)
        return;
    m_text = text;
    invalidate();
}

void LineHeightLabel::setLineHeight(qreal multiple) {
    m_lineHeight = multiple;
    invalidate();
}

void LineHeightLabel::invalidate() {
    m_heights.clear();
    // -1 marks the first line's width as unknown, so that sizeHint() measures it again.
    m_firstLineAdvance = -1;
    updateGeometry();
    update();
}

void LineHeightLabel::setAlignment(Qt::Alignment alignment) {
    m_alignment = alignment;
    // Alignment only moves lines sideways, so the cached heights stay and a repaint is enough.
    update();
}

void LineHeightLabel::setTextColor(const QColor& color) {
    m_color = color;
    update();
}

qreal LineHeightLabel::lineHeightPx() const {
    // Example: a multiple of 1.7 with a 16 px font gives 27.2 px. A multiple of 0 returns 0, which
    // layOut() reads as each line's own height.
    return m_lineHeight > 0 ? m_lineHeight * QFontInfo(font()).pixelSize() : 0;
}

int LineHeightLabel::heightForWidth(int width) const {
    if (m_text.isEmpty())
        return 0;
    // The lambda runs only for a width not yet stored; it rounds the total up so that the last
    // line is never clipped.
    return m_heights.at(width, [this](int w) {
        QTextLayout layout(prepared(m_text), font());
        return int(std::ceil(layOut(layout, w, lineHeightPx(), m_alignment, [](QTextLine&) {})));
    });
}

QSize LineHeightLabel::sizeHint() const {
    if (m_firstLineAdvance < 0)
        m_firstLineAdvance =
            int(std::ceil(QFontMetricsF(font()).horizontalAdvance(m_text.section(u'\n', 0, 0))));
    // The hint is the first line's natural width capped at 400, so a 620 px first line gives a 400
    // px wide hint, together with the height at that width.
    const int width = std::min(m_firstLineAdvance, 400);
    return {width, heightForWidth(width)};
}

QSize LineHeightLabel::minimumSizeHint() const {
    // No minimum width, but the height that the text needs at the current width; a widget not yet
    // sized counts as one pixel wide.
    return {0, heightForWidth(std::max(width(), 1))};
}

void LineHeightLabel::paintEvent(QPaintEvent*) {
    if (m_text.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_color);
    QTextLayout layout(prepared(m_text), font());
    layOut(layout, width(), lineHeightPx(), m_alignment, [](QTextLine&) {});
    layout.draw(&p, QPointF(0, 0));
}

void LineHeightLabel::changeEvent(QEvent* e) {
    // A font change alters both the pixel pitch and every wrapped height.
    if (e->type() == QEvent::FontChange)
        invalidate();
    QWidget::changeEvent(e);
}

} // namespace lumavo
