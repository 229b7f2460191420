#pragma once

#include <QPixmap>
#include <QWidget>

namespace lumavo {

// The app's round logo mark: the packaged image scaled to cover a circle of `size` and clipped to it;
// with `glow`, the circle casts a soft warm shadow downwards. The widget keeps room for the shadow around
// the circle, so it is larger than `size` when it glows.
class AmbrelLogo : public QWidget {
    Q_OBJECT
public:
    explicit AmbrelLogo(qreal size, bool glow, QWidget* parent = nullptr);

    qreal diameter() const { return m_size; }
    bool glows() const { return m_glow; }
    // Where the circle is painted, inside the room for the shadow.
    QRectF circleRect() const;
    // False when the packaged image could not be read; a plain disc is painted instead.
    bool hasImage() const { return !m_image.isNull(); }

    static constexpr QRgb kGlowColor = 0x40E6B87D;
    static constexpr qreal kGlowOffset = 6;
    static constexpr qreal kGlowBlur = 18;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QMargins shadowRoom() const;

    qreal m_size;
    bool m_glow;
    QPixmap m_image;
};

} // namespace lumavo
