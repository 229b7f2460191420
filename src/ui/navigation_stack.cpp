#include "ui/navigation_stack.h"

#include "ui/leave_guard.h"

#include <QApplication>
#include <QDebug>
#include <QPointer>
#include <QStackedLayout>
#include <utility>

namespace lumavo {

NavigationStack::NavigationStack(QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
}

NavigationStack::~NavigationStack() {
    m_life.reset();
    // The pages die with us as children; their awaiting code still gets its answer, top first.
    const auto entries = std::exchange(m_entries, {});
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        disconnect(it->page, nullptr, this, nullptr);
        auto done = it->done;
        done.complete({});
    }
}

QCoro::Task<void> NavigationStack::push(QWidget* page) {
    if (!page)
        co_return;
    for (const Entry& e : std::as_const(m_entries))
        if (e.page == page)
            co_return;
    Completion<std::monostate> done;
    // Where the focus was on the page now covered, for when it is on top again.
    if (!m_entries.isEmpty())
        m_entries.last().focus = QApplication::focusWidget();
    m_entries.append({page, done, {}});
    if (page->parentWidget() != this)
        page->setParent(this);
    connect(page, &QObject::destroyed, this, &NavigationStack::onPageDestroyed);
    m_layout->addWidget(page);
    showTop();
    co_await done;
}

QCoro::Task<bool> NavigationStack::pop() {
    if (m_entries.size() < 2 || m_asking)
        co_return false;
    QWidget* const page = top();
    if (auto* guard = dynamic_cast<LeaveGuard*>(page)) {
        const LifeToken::Watch life = m_life.watch();
        const QPointer<QWidget> alive(page);
        m_asking = page;
        bool agreed = false;
        try {
            agreed = co_await guard->confirmLeave();
        } catch (const std::exception& e) {
            qDebug().noquote() << "asking a page to leave failed:" << e.what();
        }
        if (!life.alive())
            co_return false;
        m_asking = nullptr;
        // It may have been deleted, popped or covered by another page meanwhile.
        if (!agreed || !alive || top() != page || m_entries.size() < 2)
            co_return false;
    }
    co_return popNow();
}

bool NavigationStack::popNow() {
    if (m_entries.size() < 2)
        return false;
    removeAt(int(m_entries.size()) - 1);
    showTop();
    return true;
}

void NavigationStack::popToFirst() {
    if (m_entries.size() < 2)
        return;
    while (m_entries.size() > 1)
        removeAt(int(m_entries.size()) - 1);
    showTop();
}

QWidget* NavigationStack::top() const {
    return m_entries.isEmpty() ? nullptr : m_entries.last().page;
}

QWidget* NavigationStack::pageAt(int index) const {
    return index >= 0 && index < m_entries.size() ? m_entries[index].page : nullptr;
}

NavigationStack* NavigationStack::of(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* stack = qobject_cast<NavigationStack*>(p))
            return stack;
    return w ? w->window()->findChild<NavigationStack*>() : nullptr;
}

void NavigationStack::removeAt(int index) {
    Entry entry = m_entries.takeAt(index);
    disconnect(entry.page, nullptr, this, nullptr);
    m_layout->removeWidget(entry.page);
    entry.page->hide();
    entry.done.complete({}, [page = QPointer<QWidget>(entry.page)] {
        if (page)
            page->deleteLater();
    });
}

void NavigationStack::showTop() {
    QWidget* page = top();
    if (page) {
        m_layout->setCurrentWidget(page);
        page->show();
        // The keyboard follows the page on top: its back and scroll keys work without a click first, and a
        // page the user comes back to has the focus where it was (the card that opened the page above).
        const QPointer<QWidget> before = std::exchange(m_entries.last().focus, nullptr);
        const QWidget* focus = QApplication::focusWidget();
        if (before && before->isVisible() && page->isAncestorOf(before))
            before->setFocus(Qt::OtherFocusReason);
        else if (!focus || (focus != page && !page->isAncestorOf(focus) && isAncestorOf(focus)) ||
                 !focus->isVisible())
            page->setFocus(Qt::OtherFocusReason);
    }
    emit topChanged(page);
}

void NavigationStack::onPageDestroyed(QObject* page) {
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].page != page)
            continue;
        const bool wasTop = i == m_entries.size() - 1;
        Entry entry = m_entries.takeAt(i);
        entry.done.complete({});
        if (wasTop)
            showTop();
        return;
    }
}

} // namespace lumavo
