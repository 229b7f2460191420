#pragma once

#include <QWidget>

class QStackedLayout;

namespace lumavo {

// The root page: the welcome screen until the user enters (or 4200 ms pass), then the main screen in the
// same place; nothing is pushed or popped, and there is no way back to the welcome screen.
class SplashGate : public QWidget {
    Q_OBJECT
public:
    explicit SplashGate(QWidget* parent = nullptr);
    bool showWelcome() const { return m_showWelcome; }
    QWidget* current() const { return m_current; }

private:
    void enter();
    void rebuild();
    bool m_showWelcome = true;
    QWidget* m_current = nullptr;
    QStackedLayout* m_layout;
};

} // namespace lumavo
