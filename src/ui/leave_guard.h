#pragma once

#include <qcoro/qcorotask.h>

namespace lumavo {

// A page of the navigation stack that may hold what the user would lose on leaving (text typed and not
// yet saved). The stack asks it before a pop; it may ask the user in turn and save what they keep.
//
//     class ReaderPage : public QWidget, public LeaveGuard {
//         QCoro::Task<bool> confirmLeave() override;   // false: the page stays
//     };
//
// Pages without a guard leave at once.
class LeaveGuard {
public:
    virtual ~LeaveGuard() = default;
    // True when the page may leave now. The page may be deleted or popped meanwhile by someone else; the
    // stack checks that after the wait.
    virtual QCoro::Task<bool> confirmLeave() = 0;
};

} // namespace lumavo
