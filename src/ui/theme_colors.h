#pragma once

#include "ui/theme.h"

#include <QColor>
#include <functional>

class QLabel;
class QObject;
class QWidget;

namespace lumavo {

// Colours that follow the app's light/dark switch, for pages that colour their own parts. A page built in
// one look keeps what it was given until it is told of a switch; these re-apply it at every switch.
//
//     ThemeColors::setText(label, ThemeColors::ink(0.6));      // now and after every switch
//     ThemeColors::follow(this, [this](const Theme& t) { ... }); // a page's own restyle
class ThemeColors {
public:
    ThemeColors() = delete;

    using Pick = std::function<QColor(const Theme&)>;

    // The look the app is in: from the start of a switch the new one, while its colours still fade in.
    static const Theme& target();
    // Calls `restyle` with target() now and again at every switch, for as long as `context` lives.
    static void follow(QObject* context, std::function<void(const Theme&)> restyle);
    // The widget's text colour (the palette's WindowText, which labels draw with), now and at every switch.
    static void setText(QWidget* w, Pick pick);
    // The colour of a glyph label made by Icons::label, now and at every switch.
    static void setIcon(QLabel* icon, Pick pick);

    // The scheme's text colour at `alpha`.
    static Pick ink(qreal alpha = 1);
    // The colour of a text style (body small is greyer than body large on the dark look).
    static Pick text(TextRole role);
    // One colour on the light look, another on the dark.
    static Pick lightDark(const QColor& light, const QColor& dark);
};

} // namespace lumavo
