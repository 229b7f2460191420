#pragma once

#include "ui/height_cache.h"

#include <QColor>
#include <QHash>
#include <QWidget>

namespace lumavo {

// Plain text that wraps to its width with a line height of its own (a multiple of the font's pixel size,
// the extra space shared above and below each line). Course and user text is never read as markup.
//
//     auto* q = new LineHeightLabel(question);
//     q->setLineHeight(1.7);
//     q->setTextColor(skin.text);
class LineHeightLabel : public QWidget {
    Q_OBJECT
public:
    explicit LineHeightLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // 0: the font's own line spacing.
    void setLineHeight(qreal multiple);
    // Of each line within the width (left by default).
    void setAlignment(Qt::Alignment alignment);
    void setTextColor(const QColor& color);
    QColor textColor() const { return m_color; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    qreal lineHeightPx() const;
    void invalidate();

    QString m_text;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    // Layouts ask for the height at several widths (the hint's, the minimum's, the one laid out), each
    // many times; laying the text out is the costly part. Kept by width until the text or font changes.
    mutable HeightCache m_heights;
    mutable int m_firstLineAdvance = -1;
    qreal m_lineHeight = 0;
    QColor m_color = Qt::black;
};

} // namespace lumavo
