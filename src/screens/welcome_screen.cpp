#include "screens/welcome_screen.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "ui/theme_controller.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace lumavo {

WelcomeScreen::WelcomeScreen(std::function<void()> onEnter, int enterAfter, QWidget* parent)
    : QWidget(parent), m_onEnter(std::move(onEnter)) {
    setObjectName(QStringLiteral("welcomeScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch(3);
    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("welcomeLogo"));
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap mark(QStringLiteral(":/assets/images/logo_mark.png"));
    if (!mark.isNull())
        logo->setPixmap(mark.scaled(112, 112, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    layout->addWidget(logo);
    auto* title = new QLabel(QStringLiteral("Lumavo"));
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont f = title->font();
    f.setPixelSize(30);
    f.setWeight(QFont::Bold);
    title->setFont(f);
    layout->addWidget(title);
    auto* hint = new QLabel(QStringLiteral("轻触任意处进入"));
    hint->setObjectName(QStringLiteral("welcomeHint"));
    hint->setTextFormat(Qt::PlainText);
    hint->setAlignment(Qt::AlignCenter);
    layout->addWidget(hint);
    layout->addStretch(4);
    Platform::clock().callAfter(this, enterAfter, [this] { enter(); });
}

void WelcomeScreen::enter() {
    if (m_onEnter)
        m_onEnter();
}

void WelcomeScreen::mousePressEvent(QMouseEvent*) {
    enter();
}

void WelcomeScreen::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        enter();
    else
        QWidget::keyPressEvent(e);
}

void WelcomeScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ThemeController::current().pageBackground);
}

} // namespace lumavo
