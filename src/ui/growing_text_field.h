#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QTextEdit>

class QTimer;

namespace lumavo {

// A multi-line plain-text field that grows with its text from `minLines` to `maxLines` and scrolls beyond.
// It paints its own fill, rounded outline, hint (in a font and colour of its own) and cursor (in a colour
// of its own), so none of them depends on the style.
//
//     auto* field = new GrowingTextField;
//     field->setHint("写下你的回应…");
//     field->setLines(1, 3);
//     connect(field, &GrowingTextField::textEdited, this, [](const QString& text) { ... });
//
// Every style setter restyles in place: the typed text, its cursor and its undo history stay.
class GrowingTextField : public QTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextField(QWidget* parent = nullptr);

    // The text as typed: line breaks as "\n", no-break and ideographic spaces kept.
    QString text() const;
    // Replaces the text without emitting textEdited().
    void setText(const QString& text);

    void setHint(const QString& hint);
    QString hint() const { return m_hint; }
    void setHintFont(const QFont& font);
    void setHintColor(const QColor& color);
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_textColor; }
    // Invalid: the text colour.
    void setCursorColor(const QColor& color);
    // Invalid fill or outline: none.
    void setFill(const QColor& fill);
    QColor fill() const { return m_fill; }
    void setOutline(const QColor& color, qreal radius);
    // Space between the outline and the text.
    void setPadding(const QMargins& padding);
    void setLines(int minLines, int maxLines);
    // Line height as a multiple of the font's pixel size; 0: the font's own line spacing.
    void setLineHeight(qreal multiple);

    // The height for the current text and width: between minLines and maxLines, plus the padding.
    int fittedHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user changed the text (typing, deleting, pasting, undo); carries the whole text.
    void textEdited(const QString& text);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    qreal lineHeightPx() const;
    void applyLineHeight();
    void refit();
    void onContentsChanged();
    void restartBlink();

    QString m_hint;
    QFont m_hintFont;
    bool m_hintFontSet = false;
    QColor m_hintColor = QColor(0xFF9E9E9E);
    QColor m_textColor = QColor(0xFF1F1A16);
    QColor m_cursorColor;
    QColor m_fill, m_outline;
    qreal m_radius = 0;
    QMargins m_padding;
    int m_minLines = 1, m_maxLines = 3;
    qreal m_lineHeight = 0;
    QString m_lastText;
    bool m_applyingFormat = false;
    bool m_cursorOn = false;
    QTimer* m_blink;
};

} // namespace lumavo
