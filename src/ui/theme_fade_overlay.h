#pragma once

#include <QPixmap>
#include <QWidget>

namespace lumavo {

// A picture of a window as it looked before a light/dark switch, laid over the whole window while the new
// look (already complete underneath) shows through more and more. Every moment of the switch is then a
// blend of two finished looks, never a page whose texts are in one look and its cards in the other. It
// takes no input and no focus, and follows the window's size.
class ThemeFadeOverlay : public QWidget {
    Q_OBJECT
public:
    ThemeFadeOverlay(QWidget* window, QPixmap picture);

    // 1 shows only the old look, 0 only the new.
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPixmap m_picture;
    qreal m_opacity = 1;
};

} // namespace lumavo
