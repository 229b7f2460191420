#pragma once

#include <QWidget>
#include <functional>

namespace lumavo {

// The first thing a user sees. Calls `onEnter` on a tap or once `enterAfter` ms have passed.
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultEnterAfterMs = 4200;
    WelcomeScreen(std::function<void()> onEnter, int enterAfter = kDefaultEnterAfterMs,
                  QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void enter();
    std::function<void()> m_onEnter;
};

} // namespace lumavo
