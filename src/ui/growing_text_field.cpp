/*
 * Implements a plain-text QTextEdit that sets its own fixed height to fit its text and paints its
 * own frame, hint and cursor. Each change in the document's size reaches refit(), which fixes the
 * height at fittedHeight(). Each change in its contents reaches onContentsChanged(), which emits
 * textEdited() only when the plain text really differs. applyLineHeight() gives every block a
 * fixed line height, and it raises m_applyingFormat while it does so, so that its own edits are
 * not reported as typing. A timer flips m_cursorOn to blink the painted cursor. Moving the cursor
 * or gaining focus restarts the blink, and losing focus stops it.
 */
#include "ui/growing_text_field.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <cmath>

namespace lumavo {

GrowingTextField::GrowingTextField(QWidget* parent) : QTextEdit(parent), m_blink(new QTimer(this)) {
    setAcceptRichText(false);
    setFrameStyle(QFrame::NoFrame);
    // With both bars hidden, the widget's height grows with the text instead. Past maxLines the
    // text still scrolls with the cursor, but no bar is shown.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(0);
    // The cursor is painted here, in a colour of its own.
    setCursorWidth(0);
    // The vertical policy is Fixed because refit() decides the height; layouts may only stretch
    // the width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // This applies the default text colour and the transparent base to the palette, just as a
    // later call to setTextColor() does.
    setTextColor(m_textColor);

    const int flash = QApplication::cursorFlashTime();
    // The flash time covers a whole on-and-off cycle, so each toggle takes half of it: 1000 ms
    // gives 500 ms on and 500 ms off. A flash time of 0 or less still blinks, every 500 ms.
    m_blink->setInterval(flash > 0 ? flash / 2 : 500);
    connect(m_blink, &QTimer::timeout, this, [this] {
        m_cursorOn = !m_cursorOn;
        viewport()->update();
    });
    connect(this, &QTextEdit::cursorPositionChanged, this, &GrowingTextField::restartBlink);
    connect(document(), &QTextDocument::contentsChanged, this, &GrowingTextField::onContentsChanged);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &GrowingTextField::refit);
    // The document is empty at this point, so the first height is minLines lines plus the padding.
    refit();
}

QString GrowingTextField::text() const {
    // The raw text keeps no-break and ideographic spaces. The document stores a break between
    // blocks as U+2029 and a soft break as U+2028, and both become "\n", so a two-block "a", "b"
    // reads "a\nb".
    QString raw = document()->toRawText();
    for (QChar& ch : raw)
        if (ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator)
            ch = u'\n';
    return raw;
}

void GrowingTextField::setText(const QString& text) {
    // The flag makes onContentsChanged() skip this replacement, so no textEdited() is emitted.
    // m_lastText is then set to the new text, so a later change of format alone is not taken for
    // an edit.
    m_applyingFormat = true;
    setPlainText(text);
    m_applyingFormat = false;
    m_lastText = this->text();
    moveCursor(QTextCursor::End);
    // The blocks made by setPlainText() are given the fixed line height here, before the height is
    // fitted.
    applyLineHeight();
    refit();
}

void GrowingTextField::setHint(const QString& hint) {
    m_hint = hint;
    viewport()->update();
}

void GrowingTextField::setHintFont(const QFont& font) {
    m_hintFont = font;
    m_hintFontSet = true;
    viewport()->update();
}

void GrowingTextField::setHintColor(const QColor& color) {
    m_hintColor = color;
    viewport()->update();
}

void GrowingTextField::setTextColor(const QColor& color) {
    m_textColor = color;
    QPalette p = palette();
    p.setColor(QPalette::Text, color);
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    viewport()->update();
}

void GrowingTextField::setCursorColor(const QColor& color) {
    m_cursorColor = color;
    viewport()->update();
}

void GrowingTextField::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void GrowingTextField::setOutline(const QColor& color, qreal radius) {
    m_outline = color;
    m_radius = radius;
    update();
}

void GrowingTextField::setPadding(const QMargins& padding) {
    m_padding = padding;
    // The viewport margins inset the text inside the painted frame. refit() follows because
    // fittedHeight() adds the top and bottom padding.
    setViewportMargins(padding);
    refit();
}

void GrowingTextField::setLines(int minLines, int maxLines) {
    // Clamped so that 1 <= min <= max: setLines(0, -2) gives 1 and 1, and setLines(3, 2) gives 3
    // and 3. This also keeps std::clamp in fittedHeight() valid.
    m_minLines = std::max(1, minLines);
    m_maxLines = std::max(m_minLines, maxLines);
    refit();
}

void GrowingTextField::setLineHeight(qreal multiple) {
    m_lineHeight = multiple;
    applyLineHeight();
    refit();
}

qreal GrowingTextField::lineHeightPx() const {
    if (m_lineHeight > 0)
        return std::round(m_lineHeight * QFontInfo(font()).pixelSize());
    // With no multiple set, the font's own line spacing is used, which may be fractional.
    return QFontMetricsF(font()).lineSpacing();
}

void GrowingTextField::applyLineHeight() {
    if (m_lineHeight <= 0)
        return;
    const qreal px = lineHeightPx();
    QList<QTextBlock> stale;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        // Only blocks that lack this exact fixed height are collected. When every block already
        // has it, the early return makes no edit, so no further contentsChanged is emitted.
        if (f.lineHeightType() != QTextBlockFormat::FixedHeight || f.lineHeight() != px)
            stale << b;
    }
    if (stale.isEmpty())
        return;
    // New blocks take the format of the block they split from, so it is set once here and not on every
    // keystroke; kept out of the undo history, which it would otherwise interleave with the typing.
    QTextBlockFormat format;
    format.setLineHeight(px, QTextBlockFormat::FixedHeight);
    m_applyingFormat = true;
    const bool undo = document()->isUndoRedoEnabled();
    // Undo is switched off only around the merge and then restored to its earlier state, so the
    // user's own undo steps stay intact.
    document()->setUndoRedoEnabled(false);
    for (const QTextBlock& b : stale)
        QTextCursor(b).mergeBlockFormat(format);
    document()->setUndoRedoEnabled(undo);
    m_applyingFormat = false;
}

int GrowingTextField::fittedHeight() const {
    const qreal line = lineHeightPx();
    const qreal content = document()->documentLayout()->documentSize().height();
    const qreal h = std::clamp(content, m_minLines * line, m_maxLines * line);
    // The height is rounded up so that a fractional line is never clipped. With a 63 px text
    // height and 8 px of padding above and below, the result is 79.
    return int(std::ceil(h)) + m_padding.top() + m_padding.bottom();
}

void GrowingTextField::refit() {
    const int h = fittedHeight();
    // The height is set only when it differs, so the many documentSizeChanged signals that come
    // while typing do not each cause a geometry update.
    if (minimumHeight() != h || maximumHeight() != h)
        setFixedHeight(h);
}

QSize GrowingTextField::sizeHint() const {
    return {QTextEdit::sizeHint().width(), fittedHeight()};
}

QSize GrowingTextField::minimumSizeHint() const {
    // The width is only the padding plus 16 px, so a layout may make the field much narrower than
    // QTextEdit's own minimum.
    return {m_padding.left() + m_padding.right() + 16, fittedHeight()};
}

void GrowingTextField::onContentsChanged() {
    if (m_applyingFormat)
        return;
    const QString t = text();
    // When the text is the same, the change came from formatting, such as applyLineHeight() from a
    // font change.
    if (t == m_lastText)
        return; // a change of format only
    m_lastText = t;
    viewport()->update();
    emit textEdited(t);
}

void GrowingTextField::restartBlink() {
    m_cursorOn = true;
    // The cursor shows at once after each move. start() restarts the interval, so the cursor stays
    // visible for a full half-period while the user types.
    if (hasFocus())
        m_blink->start();
    viewport()->update();
}

bool GrowingTextField::event(QEvent* e) {
    // The frame around the viewport: fill and outline (the viewport itself is transparent).
    if (e->type() == QEvent::Paint) {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The box is inset by half a pixel so that the 1 px outline falls on whole pixels. With
        // neither a fill nor an outline set, nothing is drawn and the widget is transparent.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(m_outline.isValid() ? QPen(m_outline, 1) : QPen(Qt::NoPen));
        p.setBrush(m_fill.isValid() ? QBrush(m_fill) : QBrush(Qt::NoBrush));
        if (m_fill.isValid() || m_outline.isValid())
            p.drawRoundedRect(box, m_radius, m_radius);
        return true;
    }
    return QTextEdit::event(e);
}

void GrowingTextField::paintEvent(QPaintEvent* e) {
    QTextEdit::paintEvent(e);
    QPainter p(viewport());
    p.setRenderHint(QPainter::TextAntialiasing);
    if (document()->isEmpty() && !m_hint.isEmpty()) {
        const QFont hintFont = m_hintFontSet ? m_hintFont : font();
        const qreal hintLine = QFontMetricsF(hintFont).height();
        // The hint's first line is centred in the first text line: a 21 px line and a 17 px hint
        // give a top of 2. A hint font taller than the line starts at 0.
        const qreal top = std::max<qreal>(0, (lineHeightPx() - hintLine) / 2);
        p.setFont(hintFont);
        p.setPen(m_hintColor);
        p.drawText(QRectF(0, top, viewport()->width(), viewport()->height() - top),
                   Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_hint);
    }
    if (hasFocus() && m_cursorOn && !isReadOnly()) {
        const QRect r = cursorRect();
        const QFontMetricsF fm(font());
        // The painted cursor is 2 px wide. It is no taller than the font and is centred in the
        // cursor rectangle, which spans the whole fixed line height: a 21 px rectangle with a 17
        // px font starts 2 px down.
        const qreal h = std::min<qreal>(r.height(), fm.height());
        const qreal top = r.top() + (r.height() - h) / 2;
        p.fillRect(QRectF(r.left(), top, 2, h), m_cursorColor.isValid() ? m_cursorColor : m_textColor);
    }
}

void GrowingTextField::focusInEvent(QFocusEvent* e) {
    QTextEdit::focusInEvent(e);
    restartBlink();
}

void GrowingTextField::focusOutEvent(QFocusEvent* e) {
    QTextEdit::focusOutEvent(e);
    m_blink->stop();
    // The cursor is hidden as soon as focus goes, rather than waiting for the next tick, which
    // would not come because the timer is stopped.
    m_cursorOn = false;
    viewport()->update();
}

void GrowingTextField::changeEvent(QEvent* e) {
    QTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        // Both the line height in pixels and the document layout depend on the font, so the block
        // formats and the height are both redone.
        applyLineHeight();
        refit();
    }
}

} // namespace lumavo
