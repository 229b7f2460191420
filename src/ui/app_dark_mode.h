#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Switches the app to dark (true) or light; fails, leaving the theme as it was, when the flag cannot be
// stored.
using DarkModeToggle = std::function<QCoro::Task<void>(bool dark)>;

// The app root's dark-mode toggle for code that cannot reach the root. Empty until the root starts, which
// fills it; nothing clears it. A caller that finds it empty skips the call. One per platform context, so a
// test starts with it empty.
DarkModeToggle& appDarkModeToggle();

} // namespace lumavo
