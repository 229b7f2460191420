#include "ui/theme_controller.h"

#include "ui/control_style.h"
#include "ui/theme_fade_overlay.h"

#include <QApplication>
#include <QVariantAnimation>
#include <QWidget>

namespace lumavo {

namespace {
ThemeController* g_instance = nullptr;

// Under the app's style sheet a widget that is polished again (moved to another parent, given a style
// sheet) keeps the palette it had then, the whole application palette of that look, as its own: it no
// longer follows the application's. Every colour of such a palette that is the old look's own colour of
// its role becomes the new look's; colours a widget chose itself stay.
void carryOverPalettes(const QPalette& from, const QPalette& to) {
    static constexpr QPalette::ColorGroup kGroups[] = {QPalette::Active, QPalette::Inactive,
                                                       QPalette::Disabled};
    for (QWidget* w : QApplication::allWidgets()) {
        if (!w->testAttribute(Qt::WA_SetPalette))
            continue;
        QPalette pal = w->palette();
        bool changed = false;
        for (const QPalette::ColorGroup g : kGroups)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto role = QPalette::ColorRole(r);
                if (role == QPalette::NoRole)
                    continue;
                if (pal.color(g, role) == from.color(g, role) && from.color(g, role) != to.color(g, role)) {
                    pal.setColor(g, role, to.color(g, role));
                    changed = true;
                }
            }
        if (changed)
            w->setPalette(pal);
    }
}

// Sets the application palette and has every widget take it up: under the app's style sheet a widget
// that was not told of the change (the application tells only some) would keep the old colours.
void setAppPalette(const QPalette& palette) {
    QApplication::setPalette(palette);
    QEvent changed(QEvent::ApplicationPaletteChange);
    for (QWidget* w : QApplication::allWidgets())
        if (!w->isWindow() && !w->testAttribute(Qt::WA_SetPalette) &&
            w->palette().color(QPalette::Window) != palette.color(QPalette::Window))
            QCoreApplication::sendEvent(w, &changed);
}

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
    ControlStyle::install();
    applyTheme(m_shown);
}

ThemeController::~ThemeController() {
    for (const auto& o : std::exchange(m_overlays, {}))
        delete o.data();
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
    return m_fade->state() != QAbstractAnimation::Stopped;
}

void ThemeController::coverWindows() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup ||
            w->windowType() == Qt::Desktop)
            continue;
        // A second switch during the fade pictures the blend on screen, the old overlay included.
        QPixmap picture = w->grab();
        m_overlays << new ThemeFadeOverlay(w, std::move(picture));
    }
}

void ThemeController::setDark(bool dark) {
    if (dark == m_dark)
        return;
    const QPalette before = theme().palette();
    m_dark = dark;
    m_fade->stop();
    QList<QPointer<ThemeFadeOverlay>> covers = std::exchange(m_overlays, {});
    const bool fade = qApp && m_fade->duration() > 0;
    if (fade)
        coverWindows();
    for (const auto& o : covers)
        delete o.data();
    // Everything changes at once under the pictures: font, style sheet, the palettes widgets hold as their
    // own (they only ever hold a finished look's), the application's.
    m_shown = theme();
    if (qApp) {
        QApplication::setFont(theme().baseFont());
        qApp->setStyleSheet(theme().styleSheet());
        carryOverPalettes(before, theme().palette());
        setAppPalette(theme().palette());
    }
    emit themeChanged(m_dark);
    emit shownThemeChanged();
    if (!fade) {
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
    for (const auto& o : std::as_const(m_overlays))
        if (o)
            o->setOpacity(1 - t);
}

void ThemeController::finishSwitch() {
    for (const auto& o : std::exchange(m_overlays, {}))
        delete o.data();
    m_shown = theme();
    applyTheme(m_shown);
    setAppPalette(m_shown.palette());
    emit shownThemeChanged();
    emit switchFinished();
}

} // namespace lumavo
