#include "ui/theme_controller.h"

#include <QApplication>
#include <QVariantAnimation>

namespace lumavo {

namespace {
ThemeController* g_instance = nullptr;
} // namespace

ThemeController::ThemeController(bool dark, QObject* parent)
    : QObject(parent), m_lightTheme(bolden(lightTheme())), m_darkTheme(bolden(darkTheme())), m_dark(dark),
      m_fade(new QVariantAnimation(this)) {
    m_shown = theme();
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kSwitchMs);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& v) { showFrame(v.toReal()); });
    connect(m_fade, &QVariantAnimation::finished, this, &ThemeController::finishSwitch);
    g_instance = this;
    applyTheme(m_shown);
}

ThemeController::~ThemeController() {
    if (g_instance == this)
        g_instance = nullptr;
}

ThemeController* ThemeController::instance() {
    return g_instance;
}

const Theme& ThemeController::current() {
    if (g_instance)
        return g_instance->m_shown;
    static const Theme fallback = bolden(lightTheme());
    return fallback;
}

bool ThemeController::isSwitching() const {
    return m_fade->state() == QAbstractAnimation::Running;
}

void ThemeController::setDark(bool dark) {
    if (dark == m_dark)
        return;
    m_dark = dark;
    m_fade->stop();
    // A switch during a switch fades on from the colours now shown.
    m_from = m_shown;
    // Font and style sheet change once, at the start; only the palette fades.
    if (qApp) {
        QApplication::setFont(theme().baseFont());
        qApp->setStyleSheet(theme().styleSheet());
    }
    emit themeChanged(m_dark);
    if (m_fade->duration() <= 0) {
        finishSwitch();
        return;
    }
    m_fade->start();
}

void ThemeController::setSwitchDuration(int ms) {
    m_fade->setDuration(std::max(ms, 0));
}

void ThemeController::showFrame(qreal t) {
    if (!isSwitching())
        return;
    m_shown = Theme::interpolate(m_from, theme(), t);
    QApplication::setPalette(m_shown.palette());
    emit shownThemeChanged();
}

void ThemeController::finishSwitch() {
    m_shown = theme();
    applyTheme(m_shown);
    emit shownThemeChanged();
    emit switchFinished();
}

} // namespace lumavo
