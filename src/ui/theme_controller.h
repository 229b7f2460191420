#pragma once

#include "ui/theme.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QVariantAnimation;

namespace lumavo {

class ThemeFadeOverlay;

// Owns the app's light/dark mode and puts the matching theme on screen.
//
//     ThemeController themes(isDark);   // applies the bolded theme at once
//     themes.setDark(true);             // cross-fades to the new look over 200 ms
//
// A switch puts the whole new look in place at once: font, style sheet, palettes, and themeChanged(), on
// which pages that style themselves restyle (isDark() and theme() already give the new look then). The fade
// is a picture of each window as it was, laid over it and fading out (ThemeFadeOverlay), so no moment shows
// a page half in one look and half in the other, and a second switch during the fade starts from the
// picture on screen then. shownTheme() is the new look from the start; the toolkit's own painters (cards,
// app bars) use it through ThemeController::current().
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
    // The colours the widgets paint with: the new look's from the start of a switch.
    const Theme& shownTheme() const { return m_shown; }
    bool isSwitching() const;

    // Switches the mode; does nothing when it is the current one.
    void setDark(bool dark);
    // For tests: the length of the cross-fade (0 switches at once).
    void setSwitchDuration(int ms);

signals:
    void themeChanged(bool dark);
    // At the start of a switch, and once at the end of its fade.
    void shownThemeChanged();
    void switchFinished();

private:
    void showFrame(qreal t);
    void finishSwitch();
    // Lays a picture of every shown window over it, as it looks now.
    void coverWindows();

    Theme m_lightTheme, m_darkTheme;
    Theme m_shown;
    bool m_dark;
    QVariantAnimation* m_fade;
    QList<QPointer<ThemeFadeOverlay>> m_overlays;
};

} // namespace lumavo
