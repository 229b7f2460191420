/*
 * A clickable list row laid out left to right: an icon label, a column with a title and a
 * subtitle, then an optional trailing widget. restyle() resolves every colour. An explicit colour
 * wins, and an invalid one falls back to the theme target. restyle() runs on each theme switch,
 * after each colour setter and on palette or style changes. A left-button release inside the row,
 * or Return, Enter or Space, emits clicked(). Hover and visible keyboard focus only paint a faint
 * shade.
 */
#include "ui/list_tile.h"

#include "ui/focus_modality.h"
#include "ui/icons.h"
#include "ui/text_look.h"
#include "ui/theme_colors.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace lumavo {

ListTile::ListTile(const QString& icon, const QString& title, const QString& subtitle, QWidget* parent)
    : QWidget(parent), m_iconName(icon), m_icon(new QLabel), m_title(new QLabel(title)),
      m_subtitle(new QLabel(subtitle)), m_layout(new QHBoxLayout(this)) {
    // StrongFocus lets both Tab and a click give the row focus, so that the key handler below can
    // emit clicked().
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(56);
    m_layout->setContentsMargins(16, 8, 12, 8);
    m_layout->setSpacing(16);
    m_icon->setFixedSize(24, 24);
    m_icon->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (QLabel* l : {m_title, m_subtitle}) {
        // Plain text keeps titles from course or user data from being read as markup; word wrap
        // lets long texts make the row taller.
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        texts->addWidget(l);
    }
    m_title->setFont(TextLook::sized(15).font(font()));
    m_subtitle->setFont(TextLook::sized(12).font(font()));
    // A hidden empty subtitle takes no line or spacing in the column.
    m_subtitle->setVisible(!subtitle.isEmpty());
    // Stretch 1 gives the texts all the spare width, which pushes the trailing widget to the right
    // edge.
    m_layout->addLayout(texts, 1);
    // Restyled at the start of every light/dark switch, whatever its palette.
    ThemeColors::follow(this, [this](const Theme&) { restyle(); });
}

void ListTile::setIconColor(const QColor& color) {
    m_iconColor = color;
    restyle();
}

void ListTile::setTitleColor(const QColor& color) {
    m_titleColor = color;
    restyle();
}

void ListTile::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

QString ListTile::title() const {
    return m_title->text();
}

QString ListTile::subtitle() const {
    return m_subtitle->text();
}

void ListTile::setTrailing(QWidget* trailing) {
    // The arrow pointer is cleared before the delete below, so that restyle() never touches a
    // freed label.
    if (m_trailing == m_arrow)
        m_arrow = nullptr;
    // The previous trailing widget is deleted outright, not hidden; deleting null does nothing.
    delete m_trailing;
    m_trailing = trailing;
    if (trailing)
        m_layout->addWidget(trailing, 0, Qt::AlignVCenter);
}

void ListTile::setArrow(const QColor& color) {
    m_arrowColor = color;
    const Theme& t = ThemeColors::target();
    // Without an explicit colour the arrow starts in the theme's small body colour, and restyle()
    // keeps it in step afterwards.
    QLabel* arrow =
        Icons::label(u"arrow_forward_ios", 16, color.isValid() ? color : t.textColor(TextRole::BodySmall));
    arrow->setObjectName(QStringLiteral("tileArrow"));
    setTrailing(arrow);
    // Kept so that restyle() can recolour this arrow while it follows the theme.
    m_arrow = arrow;
}

void ListTile::restyle() {
    const Theme& t = ThemeColors::target();
    if (m_arrow && !m_arrowColor.isValid()) {
        const QColor arrow = t.textColor(TextRole::BodySmall);
        // Recoloured only when the colour differs, which avoids rendering the icon again on every
        // restyle.
        if (m_arrow->palette().color(QPalette::WindowText) != arrow)
            Icons::setColor(m_arrow, arrow);
    }
    const QColor iconColor = m_iconColor.isValid() ? m_iconColor : t.primaryColor;
    // Rendered at the widget's device pixel ratio so that the 24 px icon stays sharp on dense
    // screens.
    m_icon->setPixmap(Icons::pixmap(m_iconName, 24, iconColor, devicePixelRatioF()));
    TextLook::setColor(m_title, m_titleColor.isValid() ? m_titleColor : t.textColor(TextRole::BodyLarge));
    TextLook::setColor(m_subtitle, t.textColor(TextRole::BodySmall));
}

void ListTile::mouseReleaseEvent(QMouseEvent* e) {
    // The release has to land inside the row, so dragging off after the press cancels the click.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
}

void ListTile::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        emit clicked();
    else
        QWidget::keyPressEvent(e);
}

void ListTile::paintEvent(QPaintEvent*) {
    // Nothing is painted at rest; the shade appears only on hover or when the focus should show.
    if (!m_hover && !FocusModality::shows(this))
        return;
    QPainter p(this);
    QColor shade = ThemeController::current().textColor(TextRole::BodyLarge);
    // 5% of the body text colour, so the tone of the shade follows the theme's text.
    shade.setAlphaF(0.05);
    p.fillRect(rect(), shade);
}

void ListTile::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Theme colours are applied again after every palette or style change.
    if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        restyle();
}

void ListTile::enterEvent(QEnterEvent* e) {
    // The shade depends on the hover flag, so the row repaints on entry and again on leaving.
    m_hover = true;
    update();
    QWidget::enterEvent(e);
}

void ListTile::leaveEvent(QEvent* e) {
    m_hover = false;
    update();
    QWidget::leaveEvent(e);
}

} // namespace lumavo
