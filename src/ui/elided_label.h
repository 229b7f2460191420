#pragma once

#include "ui/height_cache.h"

#include <QWidget>

namespace lumavo {

// Plain text wrapped to at most N lines, the last one cut with an ellipsis when the text goes on
// (Chinese breaks between characters). Colour from the palette's WindowText, type from the widget's font.
//
//     auto* latest = new ElidedLabel(text, 2);
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, int maxLines = 1, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // 0: no limit.
    void setMaxLines(int lines);
    int maxLines() const { return m_maxLines; }
    // True when the last layout had to cut the text.
    bool isElided() const { return m_elided; }
    // The lines as shown for `width` (the last one with its ellipsis when cut).
    QStringList shownLines(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The height at `width` with at most `maxLines` lines (0: no limit), whatever the label's own limit.
    int heightForLines(int width, int maxLines) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QString m_text;
    int m_maxLines;
    mutable bool m_elided = false;
    mutable HeightCache m_heights;
};

} // namespace lumavo
