/*
 * Lays out a fixed-height top bar: a back button, a title with an optional subtitle stacked and
 * centred vertically, then icon buttons and other widgets at the right end in the order they were
 * added. The titles are elided to their labels' current width on every resize, while m_title and
 * m_subtitle keep the full text. Colours come from the theme unless they are set. refreshColors()
 * updates the label palettes and re-renders each recorded icon in the foreground colour, using the
 * names kept by makeIconButton().
 */
#include "ui/app_bar.h"

#include "ui/icons.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumavo {

AppBar::AppBar(QWidget* parent) : QWidget(parent), m_layout(new QHBoxLayout(this)) {
    setObjectName(QStringLiteral("appBar"));
    setFixedHeight(kHeight);
    m_layout->setContentsMargins(4, 0, 8, 0);
    m_layout->setSpacing(0);
    m_back = makeIconButton(QStringLiteral("arrow_back"), QStringLiteral("返回"));
    m_back->setObjectName(QStringLiteral("appBarBack"));
    connect(m_back, &QToolButton::clicked, this, &AppBar::backClicked);
    m_layout->addWidget(m_back);
    m_layout->addSpacing(8);
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("appBarTitle"));
    m_titleLabel->setProperty("appBarPart", QStringLiteral("title"));
    m_titleLabel->setTextFormat(Qt::PlainText);
    // Ignored horizontally, so a long title never widens the bar; refreshTitle() elides it to the
    // width it is given instead.
    m_titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_titleLabel->setFont(ThemeController::current().font(TextRole::TitleLarge));
    m_subtitleLabel = new QLabel(this);
    m_subtitleLabel->setObjectName(QStringLiteral("appBarSubtitle"));
    m_subtitleLabel->setTextFormat(Qt::PlainText);
    m_subtitleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_subtitleLabel->setFont(ThemeController::current().font(TextRole::BodySmall));
    m_subtitleLabel->hide();
    auto* titles = new QVBoxLayout;
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(0);
    // The stretches above and below centre the one or two lines vertically.
    titles->addStretch(1);
    titles->addWidget(m_titleLabel);
    titles->addWidget(m_subtitleLabel);
    titles->addStretch(1);
    // Stretch 1 takes the free width, which pushes the actions and trailing widgets to the right
    // end.
    m_layout->addLayout(titles, 1);
    refreshColors();
}

void AppBar::setTitle(const QString& title) {
    m_title = title;
    refreshTitle();
}

void AppBar::setSubtitle(const QString& subtitle) {
    m_subtitle = subtitle;
    m_subtitleLabel->setVisible(!subtitle.isEmpty());
    refreshTitle();
}

void AppBar::setBackVisible(bool visible) {
    // From now on setImpliedBackVisible() has no effect.
    m_backExplicit = true;
    applyBackVisible(visible);
}

void AppBar::setImpliedBackVisible(bool visible) {
    if (!m_backExplicit)
        applyBackVisible(visible);
}

void AppBar::applyBackVisible(bool visible) {
    m_back->setVisible(visible);
    // Without the back button, the title starts 16 from the left edge instead of 4 plus the
    // button.
    m_layout->setContentsMargins(visible ? 4 : 16, 0, 8, 0);
}

QToolButton* AppBar::addAction(const QString& iconName, const QString& toolTip) {
    QToolButton* b = makeIconButton(iconName, toolTip);
    // The object name is appBarAction_ followed by the icon name, for example appBarAction_share.
    b->setObjectName(QStringLiteral("appBarAction_") + iconName);
    m_layout->addWidget(b);
    m_actions << b;
    return b;
}

void AppBar::addTrailingWidget(QWidget* w) {
    // Its colours are left to the widget itself, since refreshColors() re-tints only the buttons
    // made by makeIconButton().
    m_layout->addWidget(w);
}

void AppBar::setBackground(const QColor& color) {
    m_background = color;
    // This only repaints, because the background is filled in paintEvent() and no child uses it.
    update();
}

void AppBar::setForeground(const QColor& color) {
    m_foreground = color;
    refreshColors();
}

QColor AppBar::background() const {
    // An invalid colour means the theme's current app-bar colour, which is read again at each
    // call.
    return m_background.isValid() ? m_background : ThemeController::current().appBar.background;
}

QColor AppBar::foreground() const {
    return m_foreground.isValid() ? m_foreground : ThemeController::current().appBar.foreground;
}

void AppBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), background());
}

void AppBar::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    refreshTitle();
}

void AppBar::changeEvent(QEvent* e) {
    // Only while the foreground follows the theme; a foreground that has been set stays as it is.
    if (e->type() == QEvent::PaletteChange && !m_foreground.isValid())
        refreshColors();
    QWidget::changeEvent(e);
}

void AppBar::refreshTitle() {
    // At width 0, before the first layout, the full text is shown, and the resize that follows
    // elides it.
    const int w = std::max(0, m_titleLabel->width());
    m_titleLabel->setText(w > 0 ? m_titleLabel->fontMetrics().elidedText(m_title, Qt::ElideRight, w)
                                : m_title);
    // The tooltip carries the full title only when the shown title was cut.
    m_titleLabel->setToolTip(m_titleLabel->text() == m_title ? QString() : m_title);
    const int sw = std::max(0, m_subtitleLabel->width());
    m_subtitleLabel->setText(
        sw > 0 ? m_subtitleLabel->fontMetrics().elidedText(m_subtitle, Qt::ElideRight, sw) : m_subtitle);
}

void AppBar::refreshColors() {
    const QColor fg = foreground();
    QPalette pal = m_titleLabel->palette();
    pal.setColor(QPalette::WindowText, fg);
    m_titleLabel->setPalette(pal);
    QColor dim = fg;
    // The subtitle uses the foreground colour at 75% opacity.
    dim.setAlphaF(0.75f);
    pal.setColor(QPalette::WindowText, dim);
    m_subtitleLabel->setPalette(pal);
    // Covers the back button and every action, because makeIconButton() records each one with its
    // icon name.
    for (auto& [button, icon] : m_icons)
        button->setIcon(Icons::icon(icon, fg));
}

QToolButton* AppBar::makeIconButton(const QString& iconName, const QString& toolTip) {
    auto* b = new QToolButton(this);
    b->setProperty("appBarPart", QStringLiteral("action"));
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(40, 40);
    b->setToolTip(toolTip);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(Icons::icon(iconName, foreground()));
    m_icons.append({b, iconName});
    return b;
}

} // namespace lumavo
