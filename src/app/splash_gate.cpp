#include "app/splash_gate.h"

#include "app/main_screen.h"
#include "core/async.h"
#include "screens/welcome_screen.h"
#include "services/sync_service.h"

#include <QPointer>
#include <QStackedLayout>

namespace lumavo {

SplashGate::SplashGate(QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("splashGate"));
    // The gate never waits for the sync client and ignores how its run ends.
    detach(SyncService::startupRun(), "[sync] start-up run");
    rebuild();
}

void SplashGate::enter() {
    m_showWelcome = false;
    rebuild();
}

void SplashGate::rebuild() {
    if (!m_showWelcome && qobject_cast<MainScreen*>(m_current))
        return; // a second enter only rebuilds; the main screen stays as it is
    QWidget* next = nullptr;
    if (m_showWelcome) {
        QPointer<SplashGate> self(this);
        next = new WelcomeScreen([self] {
            if (self)
                self->enter();
        });
    } else {
        next = new MainScreen;
    }
    if (m_current) {
        m_layout->removeWidget(m_current);
        m_current->deleteLater();
    }
    m_current = next;
    m_layout->addWidget(next);
    m_layout->setCurrentWidget(next);
    next->setFocus();
}

} // namespace lumavo
