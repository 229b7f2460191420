/*
 * Draws a small rounded label button whose fill, border and text colours come from ChipColors,
 * with each invalid entry replaced by a theme colour and the selected entries used while it is
 * checked. paintEvent paints the face through CardPainter with a 1-pixel border and no shadow,
 * then the centred text, then a focus ring when FocusModality::shows allows it. Setters store the
 * value and repaint; padding changes the size hint instead.
 */
#include "ui/chip.h"

#include "ui/card_painter.h"
#include "ui/color_math.h"
#include "ui/focus_modality.h"
#include "ui/focus_ring.h"
#include "ui/theme_controller.h"

#include <QPainter>

namespace lumavo {

Chip::Chip(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    // A fixed policy, with the minimum size hint equal to sizeHint, keeps the chip exactly as wide
    // as its text and padding.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Tab reaches it; a tap leaves the focus where it is (in the text field being written).
    setFocusPolicy(Qt::TabFocus);
}

void Chip::setColors(const ChipColors& colors) {
    m_colors = colors;
    update();
}

void Chip::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void Chip::setPadding(int horizontal, int vertical) {
    m_padX = horizontal;
    m_padY = vertical;
    updateGeometry();
}

QColor Chip::currentFill() const {
    const Theme& t = ThemeController::current();
    if (isChecked())
        return m_colors.selectedFill.isValid() ? m_colors.selectedFill
                                               : color::withAlpha(t.primaryColor, 0.22);
    return m_colors.fill.isValid() ? m_colors.fill : QColor(Qt::transparent);
}

QColor Chip::currentBorder() const {
    const Theme& t = ThemeController::current();
    if (isChecked())
        return m_colors.selectedBorder.isValid() ? m_colors.selectedBorder : t.primaryColor;
    return m_colors.border.isValid() ? m_colors.border : t.colorScheme.outline;
}

QColor Chip::currentText() const {
    const Theme& t = ThemeController::current();
    // With no selectedText a checked chip keeps the unselected text colour, not the primary
    // colour.
    if (isChecked() && m_colors.selectedText.isValid())
        return m_colors.selectedText;
    return m_colors.text.isValid() ? m_colors.text : t.colorScheme.onSurface;
}

QSize Chip::sizeHint() const {
    const QFontMetrics fm(font());
    // Text 40 px wide with the default padding gives a width of 40 + 24 + 2 = 66 and a height of
    // the font's height plus 12.
    return {fm.horizontalAdvance(text()) + 2 * m_padX + 2, fm.height() + 2 * m_padY};
}

void Chip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor fill = currentFill();
    if (isDown())
        fill = fill.alpha() ? fill.darker(108) : color::withAlpha(currentText(), 0.08);
    CardPainter::paint(p, QRectF(rect()), fill, m_radius, {}, currentBorder(), 1);
    // A disabled chip keeps its colour but draws the text at 0.38 alpha.
    p.setPen(isEnabled() ? currentText() : color::withAlpha(currentText(), 0.38));
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter, text());
    if (FocusModality::shows(this))
        FocusRing::paint(p, QRectF(rect()), m_radius, 0);
}

} // namespace lumavo
