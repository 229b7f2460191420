#pragma once

#include "ui/theme.h"

#include <QObject>

class QVariantAnimation;

namespace lumavo {

// Owns the app's light/dark mode and puts the matching theme on screen.
//
//     ThemeController themes(isDark);   // applies the bolded theme at once
//     themes.setDark(true);             // cross-fades the colours over 200 ms
//
// themeChanged() fires at the start of a switch, when isDark() and theme() already give the new look:
// pages that style themselves restyle then. While the colours fade, the application palette moves a step
// per frame (every widget repaints) and shownTheme() holds the colours of that frame; the toolkit's own
// painters (cards, app bars) use shownTheme() through ThemeController::current().
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr int kSwitchMs = 200;

    explicit ThemeController(bool dark = false, QObject* parent = nullptr);
    ~ThemeController() override;

    // The controller made last and still alive; null when none runs (a widget test).
    static ThemeController* instance();
    // The colours to paint with now: the live controller's shown theme, or the bolded light theme.
    static const Theme& current();

    bool isDark() const { return m_dark; }
    // The theme of the current mode (bolded).
    const Theme& theme() const { return m_dark ? m_darkTheme : m_lightTheme; }
    // The colours on screen this frame: between the two themes while a switch runs.
    const Theme& shownTheme() const { return m_shown; }
    bool isSwitching() const;

    // Switches the mode; does nothing when it is the current one.
    void setDark(bool dark);
    // For tests: the length of the cross-fade (0 switches at once).
    void setSwitchDuration(int ms);

signals:
    void themeChanged(bool dark);
    // Every frame of the cross-fade, and once at its end.
    void shownThemeChanged();
    void switchFinished();

private:
    void showFrame(qreal t);
    void finishSwitch();

    Theme m_lightTheme, m_darkTheme;
    Theme m_from, m_shown;
    bool m_dark;
    QVariantAnimation* m_fade;
};

} // namespace lumavo
