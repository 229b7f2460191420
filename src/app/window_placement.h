#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace lumavo {

class PreferencesStore;

// Where the main window opens and what it keeps of its place for the next start.
//
//     WindowPlacement::restore(window, Platform::prefs()); // before show()
//     WindowPlacement::remember(window, Platform::prefs()); // when the app quits
//
// A first start opens the preferred size fitted to the screen's available area (a small screen keeps the
// tab bar in view) and centred on it; later starts take the remembered size and position, moved and
// shrunk onto a screen when that screen has changed since.
class WindowPlacement {
public:
    WindowPlacement() = delete;

    static constexpr QSize kPreferred{480, 860};
    static constexpr QSize kMinimum{360, 560};
    // Room kept for the window manager's frame and title bar around the first start's window.
    static constexpr QSize kFrameAllowance{16, 48};
    // The preference key of the remembered place (Qt's saved geometry, base64).
    static const char* const kKey;

    // The first start's client rectangle on a screen whose available area is `available`.
    static QRect firstPlace(const QRect& available);

    // Places `window` (not yet shown) from the remembered place, or as on a first start.
    static void restore(QWidget* window, const PreferencesStore& prefs);
    // Stores the window's place; a store that refuses the write keeps what it had.
    static void remember(const QWidget* window, PreferencesStore& prefs);
};

} // namespace lumavo
