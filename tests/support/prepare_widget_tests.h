#pragma once

namespace lumavo::test {

// The app's fonts (substitutions and the icon font) and overlays that open without their entry animation,
// so sheets and dialogs are in place as soon as they are shown. Call it from initTestCase().
void prepareWidgetTests();

} // namespace lumavo::test
