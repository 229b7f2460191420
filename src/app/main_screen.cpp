/*
 * Hosts three tab pages above a bottom nav bar, building a fresh page for each tap and nudging the
 * home or profile refresh notifier. On construction it starts an update check and a device login
 * without waiting for either. It also watches the application's state, so that each return to the
 * foreground records an opening and then asks the home page to reload.
 */
#include "app/main_screen.h"

#include "app/bottom_nav_bar.h"
#include "app/devotional_page.h"
#include "app/profile_page.h"
#include "core/async.h"
#include "screens/home_page_new.h"
#include "services/access_service.h"
#include "services/usage_tracker.h"
#include "ui/refresh_notifier.h"

#include <QGuiApplication>
#include <QVBoxLayout>

namespace lumavo {

MainScreen::MainScreen(QWidget* parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_lastState(QGuiApplication::applicationState()) {
    setObjectName(QStringLiteral("mainScreen"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_nav = new BottomNavBar({{QStringLiteral("home_outlined"), QStringLiteral("首页")},
                              {QStringLiteral("menu_book_outlined"), QStringLiteral("路灯")},
                              {QStringLiteral("person_outline"), QStringLiteral("我的")}});
    connect(m_nav, &BottomNavBar::tapped, this, &MainScreen::selectTab);
    m_page = buildTabPage(0);
    m_layout->addWidget(m_page, 1);
    m_layout->addWidget(m_nav);

    // The observer lives as long as this screen, which the app keeps for the rest of the run.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &MainScreen::onApplicationStateChanged);
    // A constructor cannot co_await, so both coroutines are handed to detach with a label.
    detach(_checkForUpdate(), "update check");
    detach(_syncIdentity(), "device login");
}

MainScreen::~MainScreen() {
    // Reset before any member is destroyed, so coroutines still suspended find their watch no
    // longer alive when they resume.
    m_life.reset();
}

QWidget* MainScreen::buildTabPage(int index) {
    if (index == 0)
        return new HomePageNew;
    if (index == 1)
        return new DevotionalPage;
    return new ProfilePage;
}

void MainScreen::selectTab(int index) {
    m_currentIndex = index;
    QWidget* next = buildTabPage(index);
    // The layout item is freed at once, but the page itself goes through deleteLater, so a call
    // made from inside its own event handling does not free it underneath itself.
    delete m_layout->replaceWidget(m_page, next); // the old item is ours to free
    m_page->deleteLater();
    m_page = next;
    m_nav->setCurrentIndex(index);
    if (index == 2)
        profileRefresh().bump();
    else if (index == 0)
        homeRefresh().bump();
}

QCoro::Task<void> MainScreen::_syncIdentity() {
    co_await AccessService::forceRelogin();
}

void MainScreen::onApplicationStateChanged(Qt::ApplicationState state) {
    // Only an entry into active counts: inactive to active fires, active to active does not.
    const bool becameActive = state == Qt::ApplicationActive && m_lastState != Qt::ApplicationActive;
    m_lastState = state;
    if (becameActive)
        detach(onResumed(), "return to foreground");
}

QCoro::Task<void> MainScreen::onResumed() {
    // The opening is recorded before the home page is told to reload; neither needs this screen.
    co_await UsageTracker::recordOpen();
    homeRefresh().bump();
}

} // namespace lumavo
