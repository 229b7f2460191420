#pragma once

#include <QFont>
#include <QString>

namespace lumavo {

// The app's fonts. Call Fonts::install() once after the QApplication exists (main and the widget tests do):
// it maps the families the app names (SimHei, SimSun, KaiTi, Times New Roman) to the installed ones, with
// colour emoji behind each, and loads the embedded Material Icons font.
class Fonts {
public:
    // Idempotent; false when the icon font could not be loaded.
    static bool install();
    // The family mapping alone (install() does it too), for texts painted before the icon font is needed.
    static void installSubstitutions();
    // The family of the loaded icon font ("Material Icons"); empty before install().
    static QString iconFamily();
    // The icon font at a pixel size.
    static QFont iconFont(qreal pixelSize);

    static constexpr const char* kIconResource = ":/fonts/MaterialIcons-Regular.ttf";
};

} // namespace lumavo
