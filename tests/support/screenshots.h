#pragma once

#include <QString>

class QWidget;

namespace lumavo::test {

// Gives a widget test the app's look: the font substitutions and icon font, and the bolded light or dark
// theme on the application (palette, font, style sheet). Call it before building the widgets.
void useAppLook(bool dark = false);

// Renders `w` (a window renders with its overlays and snack bar) to <build>/screenshots/<name>.png and
// returns the file's path; empty when it could not be written. Shows the window first when needed.
QString saveScreenshot(QWidget* w, const QString& name);

} // namespace lumavo::test
