#pragma once

#include "support/screenshots.h"
#include "support/test_platform.h"

#include <QApplication>
#include <memory>

namespace bench {

// What a benchmark of widgets runs in: an offscreen application over a test platform, in the app's light
// look. Made first thing in main().
class WidgetBench {
public:
    WidgetBench(int& argc, char** argv) : app(offscreen(argc), argv) {}

    QApplication app;
    lumavo::test::TestPlatform platform;
    std::unique_ptr<lumavo::ThemeController> look = lumavo::test::useAppLook(false);

private:
    // Chooses the platform plugin before the application reads it.
    static int& offscreen(int& argc) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return argc;
    }
};

} // namespace bench
