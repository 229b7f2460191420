/*
 * Builds the reader's text styles field by field, and picks the reading skin from the app's light
 * or dark theme.
 */
#include "screens/reader/reader_look.h"

#include "services/reader_settings.h"
#include "ui/theme_controller.h"

namespace lumavo {

TextStyle ReaderLook::style(qreal px, QFont::Weight weight, std::optional<QColor> color,
                            std::optional<qreal> lineHeight) {
    TextStyle s;
    s.fontSize = px;
    s.weight = weight;
    s.color = color;
    s.height = lineHeight;
    return s;
}

ReaderSkin ReaderLook::effectiveSkin() {
    const ThemeController* themes = ThemeController::instance();
    // Without a theme controller instance, the dark flag comes from ThemeController::current()
    // instead.
    return ReaderSettings::effectiveSkin(themes ? themes->isDark() : ThemeController::current().isDark());
}

} // namespace lumavo
