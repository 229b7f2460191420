#pragma once

#include "ui/theme_controller.h"

#include <QString>
#include <memory>

class QWidget;

namespace lumavo::test {

// Gives a widget test the app's look: the font substitutions and icon font, and a theme controller in the
// given mode (palette, font and style sheet applied; switches happen at once); overlays open without
// their entry animation. Keep the controller for the
// test's length and build the widgets after this call:
//     auto look = useAppLook(true);
//     ... look->setDark(false);
std::unique_ptr<ThemeController> useAppLook(bool dark = false);

// Renders `w` (a window renders with its overlays and snack bar) to <build>/screenshots/<name>.png and
// returns the file's path; empty when it could not be written. Shows the window first when needed.
QString saveScreenshot(QWidget* w, const QString& name);

} // namespace lumavo::test
