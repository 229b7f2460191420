#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace lumavo {

// A small spinning ring that says "loading": `diameter` pixels square, a stroke of `stroke` pixels. It
// turns only while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(int diameter = 16, qreal stroke = 2, QWidget* parent = nullptr);

    // Invalid: the theme's primary colour.
    void setColor(const QColor& color);

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    int m_diameter;
    qreal m_stroke;
    QColor m_color;
    qreal m_turn = 0;
    QVariantAnimation* m_spin;
};

} // namespace lumavo
