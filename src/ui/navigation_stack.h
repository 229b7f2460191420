#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <variant>

#include "core/async.h"
#include "ui/completion.h"

class QStackedLayout;

namespace lumavo {

// The window's pages, one above the other; only the top one shows.
//
//     co_await NavigationStack::of(this)->push(new StagePage(...)); // resumes once that page is popped
//     NavigationStack::of(this)->push(page);                         // or fire and forget
//
// pop() asks a page that is a LeaveGuard first (unsaved text); popNow() and popToFirst() never ask.
// The stack owns its pages. A popped page is hidden at once and deleted (deleteLater) after the code
// awaiting its push has resumed. Pages deleted by someone else simply leave the stack.
class NavigationStack : public QWidget {
    Q_OBJECT
public:
    explicit NavigationStack(QWidget* parent = nullptr);
    ~NavigationStack() override;

    // Shows `page` on top; the task completes when it leaves the stack (popped, or the stack is gone).
    QCoro::Task<void> push(QWidget* page);
    // Pops the top page once it agrees to leave (a LeaveGuard page may ask the user first); the first
    // page never leaves this way. Completes with whether it left. A page that answers at once, as every
    // page without unsaved work does, has left before pop() returns. While a page is being asked,
    // further pops of it do nothing.
    QCoro::Task<bool> pop();
    // Pops the top page at once without asking it. False when nothing was popped.
    bool popNow();
    // Pops every page above the first, top first, without asking them.
    void popToFirst();

    QWidget* top() const;
    int depth() const { return int(m_entries.size()); }
    QWidget* pageAt(int index) const;

    // The stack that holds `w` (as a page or inside one); for widgets outside any stack (an overlay of
    // the window) the first stack of their window. Null when there is none.
    static NavigationStack* of(QWidget* w);

signals:
    // The top page changed (after a push or a pop); null when the stack became empty.
    void topChanged(QWidget* page);

private:
    struct Entry {
        QWidget* page; // raw: it is still needed to find the entry once the page is being destroyed
        Completion<std::monostate> done;
        QPointer<QWidget> focus; // where the focus was when a page was pushed over this one
    };
    void removeAt(int index);
    void showTop();
    void onPageDestroyed(QObject* page);

    QStackedLayout* m_layout;
    QList<Entry> m_entries;
    QWidget* m_asking = nullptr; // the page whose leave is being asked now
    LifeToken m_life;
};

} // namespace lumavo
