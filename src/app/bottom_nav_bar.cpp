/*
 * Builds a row of tool buttons, one per item, and keeps their colours, weights and checked state
 * in step with the current index and the shown theme. restyle is the one place that recolours: the
 * constructor, setCurrentIndex, a theme switch and a palette change all end in it. A click is only
 * reported through tapped, and the owner must call setCurrentIndex itself.
 */
#include "app/bottom_nav_bar.h"

#include "ui/icons.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace lumavo {

BottomNavBar::BottomNavBar(const QList<Item>& items, QWidget* parent) : QWidget(parent), m_items(items) {
    setObjectName(QStringLiteral("bottomNavBar"));
    setFixedHeight(64);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(0);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QToolButton;
        b->setObjectName(QStringLiteral("tab%1").arg(i));
        b->setText(items[i].label);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        b->setIconSize(QSize(24, 24));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        b->setCursor(Qt::PointingHandCursor);
        // Captures i by value, so the third button always emits tapped(2).
        connect(b, &QToolButton::clicked, this, [this, i] { emit tapped(i); });
        layout->addWidget(b);
        m_buttons << b;
    }
    // Without a controller the bar is styled once, below, and does not follow later theme
    // switches.
    if (auto* themes = ThemeController::instance())
        connect(themes, &ThemeController::shownThemeChanged, this, [this] { restyle(); });
    restyle();
}

void BottomNavBar::setCurrentIndex(int index) {
    m_current = index;
    restyle();
}

void BottomNavBar::restyle() {
    const Theme& t = ThemeController::current();
    // Idle items are translucent white on dark and translucent black on light, so they look dimmed
    // on either background.
    const QColor idle = t.isDark() ? QColor(255, 255, 255, 150) : QColor(0, 0, 0, 140);
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QColor c = i == m_current ? t.primaryColor : idle;
        m_buttons[i]->setIcon(Icons::icon(m_items[i].icon, c));
        QFont f = m_buttons[i]->font();
        f.setWeight(i == m_current ? QFont::Bold : QFont::Medium);
        m_buttons[i]->setFont(f);
        // The style sheet colours the label text, which tinting the icon does not reach; HexArgb
        // keeps the idle alpha.
        m_buttons[i]->setStyleSheet(
            QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                .arg(c.name(QColor::HexArgb)));
        m_buttons[i]->setChecked(i == m_current);
    }
    update();
}

void BottomNavBar::paintEvent(QPaintEvent*) {
    const Theme& t = ThemeController::current();
    QPainter p(this);
    // The light look always fills with plain white rather than the scheme's surface colour.
    p.fillRect(rect(), t.isDark() ? t.colorScheme.surface : QColor(Qt::white));
    p.setPen(t.isDark() ? QColor(255, 255, 255, 30) : QColor(0, 0, 0, 25));
    p.drawLine(rect().topLeft(), rect().topRight());
}

void BottomNavBar::changeEvent(QEvent* e) {
    if (e->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(e);
}

} // namespace lumavo
