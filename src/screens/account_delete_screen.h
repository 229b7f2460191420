#pragma once

#include "core/async.h"
#include "ui/page.h"

#include <qcoro/qcorotask.h>

class QCheckBox;
class QPushButton;

namespace lumavo {

class ProgressRing;

// "注销账号": what deletion means, a check box to confirm, and the red button that asks the service to
// delete the account and then clears everything the app stored here, whatever the service answered.
// The page ends with a dialog that leads back to the app's first page.
class AccountDeleteScreen : public Page {
    Q_OBJECT
public:
    explicit AccountDeleteScreen(QWidget* parent = nullptr);
    ~AccountDeleteScreen() override;

    static QString offlineMessage(); // the closing dialog's text when the service did not confirm
    static QString wipeFailedMessage();

    bool isConfirmed() const { return m_confirmed; }
    bool isDeleting() const { return m_deleting; }
    QCheckBox* confirmBox() const { return m_box; }
    QPushButton* deleteButton() const { return m_delete; }

    // The red button: nothing unless the box is checked and no deletion is running.
    QCoro::Task<void> _doDelete();

signals:
    // The wipe has ended: true when the store was cleared (the dialog follows), false when it failed.
    void wipeFinished(bool cleared);

private:
    void _refreshButton();

    bool m_confirmed = false;
    bool m_deleting = false;
    QCheckBox* m_box = nullptr;
    QPushButton* m_delete = nullptr;
    ProgressRing* m_spinner = nullptr;
    LifeToken m_life;
};

} // namespace lumavo
