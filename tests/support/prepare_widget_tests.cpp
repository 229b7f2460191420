/*
 * Applies the app's fonts and switches off overlay entry animations.
 */
#include "support/prepare_widget_tests.h"

#include "ui/fonts.h"
#include "ui/overlay.h"

namespace lumavo::test {

void prepareWidgetTests() {
    Fonts::install();
    Overlay::setAnimationsEnabled(false);
}

} // namespace lumavo::test
