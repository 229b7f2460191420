/*
 * Lays plain text out with QTextLayout up to the label's line limit. When text remains, the last
 * line is trimmed until it fits with an ellipsis. The same layout serves painting through
 * shownLines, which records whether it cut, and height queries, cached per width in m_heights.
 * setText, setMaxLines and a font change empty that cache and ask for new geometry.
 */
#include "ui/elided_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace lumavo {

namespace {

const QChar kEllipsis(0x2026);

// Drops the last character, never half of a surrogate pair.
void chopOne(QString& s) {
    if (s.size() >= 2 && s.back().isLowSurrogate() && s.at(s.size() - 2).isHighSurrogate())
        s.chop(2);
    else
        s.chop(1);
}

struct Laid {
    QStringList lines;
    bool elided = false;
};

Laid layoutLines(const QString& raw, const QFont& font, int width, int maxLines) {
    Laid out;
    if (raw.isEmpty() || width <= 0)
        return out;
    QString text = raw;
    // Hard breaks become line separators so QTextLayout breaks there inside one paragraph; the
    // separators are stripped from the line ends again below.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaking anywhere lets a word wider than the line, or a run of Chinese, wrap mid-word
    // instead of overflowing.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<std::pair<int, int>> spans;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        spans.append({line.textStart(), line.textLength()});
        // Stopping at the limit leaves the rest unlaid, which is how the end check below finds
        // that text was cut.
        if (maxLines > 0 && spans.size() == maxLines)
            break;
    }
    layout.endLayout();
    for (const auto& [start, length] : spans) {
        QString s = text.mid(start, length);
        while (!s.isEmpty() && (s.back() == QChar::LineSeparator))
            s.chop(1);
        out.lines << s;
    }
    const auto& [lastStart, lastLength] = spans.last();
    // Example: 30 characters laid into two lines of 12 end at 24, which is less than 30, so the
    // second line gets the ellipsis.
    if (lastStart + lastLength >= text.size())
        return out;
    // More text follows the last allowed line: end that line with an ellipsis that fits.
    out.elided = true;
    const QFontMetricsF fm(font);
    QString last = out.lines.last();
    // If even the ellipsis alone is too wide, the line shrinks to just the ellipsis.
    while (!last.isEmpty() && fm.horizontalAdvance(last + kEllipsis) > width)
        chopOne(last);
    out.lines.last() = last + kEllipsis;
    return out;
}

} // namespace

ElidedLabel::ElidedLabel(const QString& text, int maxLines, QWidget* parent)
    : QWidget(parent), m_text(text), m_maxLines(std::max(0, maxLines)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ElidedLabel::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    m_heights.clear();
    updateGeometry();
    update();
}

void ElidedLabel::setMaxLines(int lines) {
    m_maxLines = std::max(0, lines);
    m_heights.clear();
    updateGeometry();
    update();
}

QStringList ElidedLabel::shownLines(int width) const {
    Laid laid = layoutLines(m_text, font(), width, m_maxLines);
    // Set as a side effect of the paint pass, so isElided reflects the width last painted.
    m_elided = laid.elided;
    return laid.lines;
}

int ElidedLabel::heightForWidth(int width) const {
    return m_heights.at(width, [this](int w) { return heightForLines(w, m_maxLines); });
}

int ElidedLabel::heightForLines(int width, int maxLines) const {
    const int lines = int(layoutLines(m_text, font(), width, std::max(0, maxLines)).lines.size());
    // Example: 3 lines at 17.6 px spacing give ceil(52.8) = 53.
    return int(std::ceil(lines * QFontMetricsF(font()).lineSpacing()));
}

QSize ElidedLabel::sizeHint() const {
    const QFontMetricsF fm(font());
    QString oneLine = m_text;
    oneLine.replace(u'\n', u' ');
    // One line's width plus a pixel for rounding, capped at 400, so long text asks for its wrapped
    // height at 400.
    const int w = std::min(int(std::ceil(fm.horizontalAdvance(oneLine))) + 1, 400);
    return {w, heightForWidth(w)};
}

QSize ElidedLabel::minimumSizeHint() const {
    return {0, int(std::ceil(QFontMetricsF(font()).lineSpacing()))};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QFontMetricsF fm(font());
    qreal y = fm.ascent();
    for (const QString& line : shownLines(width())) {
        p.drawText(QPointF(0, y), line);
        y += fm.lineSpacing();
    }
}

void ElidedLabel::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) {
        m_heights.clear();
        updateGeometry();
    }
    QWidget::changeEvent(e);
}

} // namespace lumavo
