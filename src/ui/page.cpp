/*
 * A navigation-stack page made of an app bar over a body that can be replaced. Its back button,
 * Esc and Alt+Left all pop it from the nearest enclosing stack. showEvent() shows the implied back
 * button only when the page is not the stack's first, and confirmLeave() agrees at once unless a
 * subclass overrides it.
 */
#include "ui/page.h"

#include "core/async.h"
#include "ui/app_bar.h"
#include "ui/keyboard_nav.h"
#include "ui/navigation_stack.h"

#include <QVBoxLayout>

namespace lumavo {

Page::Page(const QString& title, QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_appBar(new AppBar(this)),
      m_body(new QWidget(this)) {
    // The palette's Window is the theme's page background.
    setAutoFillBackground(true);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_appBar->setTitle(title);
    m_layout->addWidget(m_appBar);
    m_body->setObjectName(QStringLiteral("pageBody"));
    m_layout->addWidget(m_body, 1);
    connect(m_appBar, &AppBar::backClicked, this, &Page::back);
    // Esc and Alt+Left do what the back button does.
    KeyboardNav::installBackKeys(this, [this] { back(); });
}

void Page::setAppBarVisible(bool visible) {
    m_appBar->setVisible(visible);
}

void Page::setBody(QWidget* body) {
    if (!body || body == m_body)
        return;
    delete m_layout->replaceWidget(m_body, body); // the old layout item is ours to delete
    // The old body is deleted only after the layout slot holds the new one.
    delete m_body;
    m_body = body;
    // Reparenting hides a widget, so the new body is shown again explicitly.
    body->setParent(this);
    body->show();
}

NavigationStack* Page::stack() {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* s = qobject_cast<NavigationStack*>(p))
            return s;
    return nullptr;
}

void Page::showEvent(QShowEvent* e) {
    NavigationStack* s = stack();
    // Checked on every show, because the page's place in a stack is known only once it sits in
    // one.
    m_appBar->setImpliedBackVisible(s && s->pageAt(0) != this);
    QWidget::showEvent(e);
}

void Page::back() {
    // Only the top page pops, so a back press from a covered page does nothing.
    if (NavigationStack* s = stack(); s && s->top() == this)
        detach(s->pop(), "leaving a page");
}

QCoro::Task<bool> Page::confirmLeave() {
    co_return true;
}

} // namespace lumavo
