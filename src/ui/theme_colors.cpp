/*
 * Re-applies theme-derived colours to widgets at every light/dark switch. follow() runs a restyle
 * callback once with target() and then connects it to the controller's themeChanged, scoped to a
 * context object so the connection ends when that object is destroyed. setText and setIcon wrap
 * follow with a Pick, a function from a theme to a colour, and ink, text and lightDark build such
 * Picks.
 */
#include "ui/theme_colors.h"

#include "ui/color_math.h"
#include "ui/icons.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"

#include <QLabel>
#include <QWidget>

namespace lumavo {

const Theme& ThemeColors::target() {
    // The controller already holds the new mode when it tells of a switch; its shown colours follow later.
    if (const ThemeController* themes = ThemeController::instance())
        return themes->theme();
    // With no controller running, as in a widget test, this is the bolded light theme that
    // current() keeps.
    return ThemeController::current();
}

void ThemeColors::follow(QObject* context, std::function<void(const Theme&)> restyle) {
    if (!context || !restyle)
        return;
    // The first call runs before any connection, so the widget is coloured even when no controller
    // exists and no switch ever comes.
    restyle(target());
    // restyle is moved into the connection only after the call above has used it.
    if (ThemeController* themes = ThemeController::instance())
        QObject::connect(themes, &ThemeController::themeChanged, context,
                         [restyle = std::move(restyle)] { restyle(target()); });
}

void ThemeColors::setText(QWidget* w, Pick pick) {
    if (!w || !pick)
        return;
    follow(w, [w, pick = std::move(pick)](const Theme& t) { TextLook::setColor(w, pick(t)); });
}

void ThemeColors::setIcon(QLabel* icon, Pick pick) {
    if (!icon || !pick)
        return;
    follow(icon, [icon, pick = std::move(pick)](const Theme& t) {
        const QColor c = pick(t);
        // Setting the same style sheet again would polish the label again for nothing.
        if (icon->palette().color(QPalette::WindowText) != c)
            Icons::setColor(icon, c);
    });
}

ThemeColors::Pick ThemeColors::ink(qreal alpha) {
    return [alpha](const Theme& t) { return color::withAlpha(t.colorScheme.onSurface, alpha); };
}

ThemeColors::Pick ThemeColors::text(TextRole role) {
    return [role](const Theme& t) { return t.textColor(role); };
}

ThemeColors::Pick ThemeColors::lightDark(const QColor& light, const QColor& dark) {
    return [light, dark](const Theme& t) { return t.isDark() ? dark : light; };
}

} // namespace lumavo
