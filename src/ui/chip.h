#pragma once

#include <QAbstractButton>
#include <QColor>

namespace lumavo {

// The colours of a chip, unselected and selected. Invalid colours follow the theme.
struct ChipColors {
    QColor fill, selectedFill;
    QColor border, selectedBorder;
    QColor text, selectedText;
};

// A small rounded label button: a tag, or a choice chip when checkable (put choices in a QButtonGroup
// to make them exclusive).
//
//     auto* chip = new Chip("错别字");
//     chip->setCheckable(true);
class Chip : public QAbstractButton {
    Q_OBJECT
public:
    explicit Chip(const QString& text = {}, QWidget* parent = nullptr);

    void setColors(const ChipColors& colors);
    ChipColors colors() const { return m_colors; }
    void setRadius(qreal radius);
    // Space around the text: horizontal, vertical.
    void setPadding(int horizontal, int vertical);
    // The colours in effect for the current state.
    QColor currentFill() const;
    QColor currentBorder() const;
    QColor currentText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    ChipColors m_colors;
    qreal m_radius = 8;
    int m_padX = 12, m_padY = 6;
};

} // namespace lumavo
