/*
 * Builds a header (texts, optional leading widget, trailing icon) above a body that stays hidden
 * until expanded. A left click released inside the header, caught by the row's event filter,
 * toggles the row. setExpanded then shows or hides the body, redraws the unfold icon and emits
 * expandedChanged. Once setTrailing replaces the icon, m_icon is null and refreshIcon does
 * nothing.
 */
#include "ui/expandable_row.h"

#include "ui/header_texts.h"
#include "ui/icons.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace lumavo {

ExpandableRow::ExpandableRow(const QString& title, QWidget* parent)
    : QWidget(parent), m_header(new QWidget(this)), m_headerLayout(new QHBoxLayout(m_header)),
      m_title(new QLabel(title)), m_subtitle(new QLabel), m_body(new QWidget(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header->setObjectName(QStringLiteral("expandableRowHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    // The header is a plain QWidget, so its clicks are caught here instead of through overridden
    // handlers.
    m_header->installEventFilter(this);
    m_headerLayout->setContentsMargins(16, 8, 16, 8);
    m_headerLayout->setSpacing(12);
    QVBoxLayout* texts = makeHeaderTexts(m_title, m_subtitle);
    m_title->setObjectName(QStringLiteral("expandableRowTitle"));
    m_subtitle->setObjectName(QStringLiteral("expandableRowSubtitle"));
    m_subtitle->hide();
    m_headerLayout->addLayout(texts, 1);
    m_icon = new QLabel;
    m_icon->setObjectName(QStringLiteral("expandableRowIcon"));
    m_icon->setFixedSize(24, 24);
    // The trailing slot starts as the icon, so setTrailing can find its position in the header
    // layout.
    m_trailing = m_icon;
    m_headerLayout->addWidget(m_icon);
    layout->addWidget(m_header);
    m_body->setObjectName(QStringLiteral("expandableRowBody"));
    m_body->hide();
    layout->addWidget(m_body);
    refreshIcon();
}

void ExpandableRow::setTitle(const QString& title) {
    m_title->setText(title);
}

void ExpandableRow::setSubtitle(const QString& subtitle) {
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void ExpandableRow::setLeading(QWidget* w) {
    delete m_leading;
    m_leading = w;
    if (w)
        m_headerLayout->insertWidget(0, w, 0, Qt::AlignVCenter);
}

void ExpandableRow::setTrailing(QWidget* w) {
    // The index is read before the old widget is deleted, because deletion removes it from the
    // layout; the new widget goes into the same slot.
    const int index = m_headerLayout->indexOf(m_trailing);
    // Nulling m_icon keeps refreshIcon from touching the deleted label.
    if (m_trailing == m_icon)
        m_icon = nullptr;
    delete m_trailing;
    m_trailing = w;
    if (w)
        m_headerLayout->insertWidget(index, w, 0, Qt::AlignVCenter);
}

void ExpandableRow::setHeaderMargins(const QMargins& m) {
    m_headerLayout->setContentsMargins(m);
}

void ExpandableRow::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    m_body->setVisible(expanded);
    refreshIcon();
    emit expandedChanged(expanded);
}

bool ExpandableRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        // Only a release inside the header counts, so pressing and then dragging off does not
        // toggle.
        if (e->button() == Qt::LeftButton && m_header->rect().contains(e->position().toPoint())) {
            toggle();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ExpandableRow::refreshIcon() {
    if (!m_icon)
        return;
    QColor c = ThemeController::current().colorScheme.onSurface;
    c.setAlphaF(0.5f);
    m_icon->setPixmap(
        Icons::pixmap(m_expanded ? u"expand_less" : u"expand_more", 24, c, devicePixelRatioF()));
}

} // namespace lumavo
