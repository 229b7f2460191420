#include "app/app_window.h"

#include "screens/welcome_screen.h"

#include <QPainter>
#include <QVBoxLayout>
#include <utility>

namespace lumavo {

AppWindow::AppWindow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("appWindow"));
    setWindowTitle(QStringLiteral("Lumavo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void AppWindow::setRoot(QWidget* root) {
    m_root = root;
    // What the root gave the focus while it was built (its first page); the move into the window drops it.
    QWidget* focus = root->focusWidget();
    layout()->addWidget(root);
    root->show();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void AppWindow::paintEvent(QPaintEvent*) {
    if (m_root)
        return;
    QPainter p(this);
    WelcomeScreen::paintBackground(p, size());
    if (!std::exchange(m_painted, true))
        emit firstPainted();
}

} // namespace lumavo
