#include "app/lumavo_app.h"

#include "app/splash_gate.h"
#include "platform/platform.h"
#include "services/dark_mode_flag.h"
#include "ui/app_dark_mode.h"
#include "ui/navigation_stack.h"
#include "ui/theme_controller.h"

#include <QVBoxLayout>

namespace lumavo {

LumavoApp::LumavoApp(bool isDarkMode, QWidget* parent)
    : QWidget(parent), m_isDarkMode(isDarkMode), m_themes(new ThemeController(isDarkMode, this)),
      m_stack(new NavigationStack(this)) {
    setObjectName(QStringLiteral("lumavoApp"));
    setWindowTitle(QStringLiteral("Lumavo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);
    m_stack->push(new SplashGate);

    // The slot outlives this root in tests; a call after it is gone does nothing.
    const LifeToken::Watch life = m_life.watch();
    appDarkModeToggle() = [this, life](bool dark) -> QCoro::Task<void> {
        if (!life.alive())
            return []() -> QCoro::Task<void> { co_return; }();
        return toggleDarkMode(dark);
    };
}

LumavoApp::~LumavoApp() {
    m_life.reset();
}

LumavoApp* LumavoApp::of(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* app = qobject_cast<LumavoApp*>(p))
            return app;
    return nullptr;
}

QCoro::Task<void> LumavoApp::toggleDarkMode(bool dark) {
    const LifeToken::Watch life = m_life.watch();
    const quint64 mine = ++m_toggles;
    co_await DarkModeFlag::write(dark);
    if (!life.alive())
        co_return;
    // A slow keyring can finish an earlier switch after a later one: the later one is what the user chose
    // and what the flag holds last.
    if (mine != m_toggles)
        co_return;
    m_isDarkMode = dark;
    m_themes->setDark(dark);
}

} // namespace lumavo
