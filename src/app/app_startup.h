#pragma once

#include <qcoro/qcorotask.h>

namespace lumavo {

// The start-up sequence before the root appears, on whatever platform is installed.
class AppStartup {
public:
    AppStartup() = delete;
    // Runs the steps in order and gives the dark-mode flag the root starts with. Never fails: a step that
    // fails leaves its defaults.
    static QCoro::Task<bool> run();
    // "dark_mode" holds exactly "true"; an unreadable secure store means light.
    static QCoro::Task<bool> readDarkMode();
};

} // namespace lumavo
