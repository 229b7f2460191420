#include "app/app_window.h"

#include "screens/welcome_screen.h"
#include "ui/fonts.h"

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
    // Where the root put the focus while it was built; the move into the window drops it.
    QWidget* focus = root->focusWidget();
    layout()->addWidget(root);
    root->show();
    // As a window's activation does: a focus holder that takes no focus passes it to the next one that does.
    for (QWidget* w = focus; w && root->isAncestorOf(w); w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && w->isVisibleTo(this) && w->isEnabled()) {
            w->setFocus(Qt::OtherFocusReason);
            return;
        }
        if (w->nextInFocusChain() == focus)
            break;
    }
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

void AppWindow::paintEvent(QPaintEvent*) {
    if (m_root)
        return;
    QPainter p(this);
    WelcomeScreen::paintStill(p, size(), m_pictures);
    if (!std::exchange(m_painted, true)) {
        QMetaObject::invokeMethod(this, &AppWindow::showPictures, Qt::QueuedConnection);
        emit firstPainted();
    }
}

void AppWindow::showPictures() {
    Fonts::install();
    m_pictures = true;
    if (!m_root)
        update();
}

} // namespace lumavo
