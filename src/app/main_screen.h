#pragma once

#include "core/async.h"
#include "services/update_service.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace lumavo {

class BottomNavBar;

// The frame after the welcome screen: one of three tab pages above the tab row. Each switch discards
// the page that is left and builds the chosen one anew.
class MainScreen : public QWidget {
    Q_OBJECT
public:
    explicit MainScreen(QWidget* parent = nullptr);
    ~MainScreen() override;

    int currentIndex() const { return m_currentIndex; }
    QWidget* currentPage() const { return m_page; }
    BottomNavBar* navBar() const { return m_nav; }
    // What a tap on tab i does.
    void selectTab(int index);
    // Makes the page of tab i.
    static QWidget* buildTabPage(int index);

    QCoro::Task<void> _checkForUpdate();
    // The prompt for an offer; a forced one comes back until an installation has gone through.
    QCoro::Task<void> _showUpdateDialog(UpdateInfo info);
    // The progress dialog until it closes: true when the installation went through.
    QCoro::Task<bool> _startUpdate(UpdateInfo info);
    // Needs nothing of the screen, so it runs to its end even when the screen goes.
    static QCoro::Task<void> _syncIdentity();
    // The application's life-cycle state changed; only a change to active counts.
    void onApplicationStateChanged(Qt::ApplicationState state);

private:
    static QCoro::Task<void> onResumed();
    int m_currentIndex = 0;
    QWidget* m_page = nullptr;
    QVBoxLayout* m_layout;
    BottomNavBar* m_nav;
    Qt::ApplicationState m_lastState;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
