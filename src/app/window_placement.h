#pragma once

#include <QMargins>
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
// shrunk onto the screen when they no longer fit on it. The minimum size never asks for more than the
// screen's available area (a scaled screen is small in the window's own pixels), and the window follows
// its screen: moved to another one, or the area changed, it is fitted again.
class WindowPlacement {
public:
    WindowPlacement() = delete;

    static constexpr QSize kPreferred{480, 860};
    // Below it the stage cards and the reader's tables no longer hold their lines; a smaller screen wins.
    static constexpr QSize kMinimum{360, 560};
    // Room kept for the window manager's frame and title bar around a window whose frame is not known yet.
    static constexpr QSize kFrameAllowance{16, 48};
    // The preference key of the remembered place (Qt's saved geometry, base64).
    static const char* const kKey;

    // The first start's client rectangle on a screen whose available area is `available`.
    static QRect firstPlace(const QRect& available);
    // The minimum client size on that screen: kMinimum, bounded so that the frame fits too.
    static QSize minimumFor(const QRect& available);
    // `client` (inside a frame of `frame`) moved and, where it must, shrunk so that the whole frame lies in
    // `available`; a client that fits stays as it is.
    static QRect fitInside(const QRect& client, const QMargins& frame, const QRect& available);
    // The frame assumed before the window manager has drawn one.
    static QMargins assumedFrame();

    // Places `window` (not yet shown) from the remembered place, or as on a first start, and keeps it
    // fitted to its screen from then on.
    static void restore(QWidget* window, const PreferencesStore& prefs);
    // Fits `window` to the screen it is on now: its minimum, then its place.
    static void fitToScreen(QWidget* window);
    // Stores the window's place; a store that refuses the write keeps what it had.
    static void remember(const QWidget* window, PreferencesStore& prefs);
};

} // namespace lumavo
