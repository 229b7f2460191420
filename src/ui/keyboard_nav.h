#pragma once

#include <functional>

class QAbstractScrollArea;
class QWidget;

namespace lumavo {

// The keys every page answers without a click first.
//
//     KeyboardNav::installBackKeys(this, [this] { back(); });   // Esc and Alt+Left
//     KeyboardNav::installScrollKeys(this, m_scroll);           // Home, End, Page Up, Page Down, ↑, ↓
//
// The back keys act while the focus is inside `page` (the navigation stack puts it there when the page
// comes on top), so a sheet or dialog over the page keeps its own Esc. The scroll keys act while `owner`
// is shown, wherever the focus is, except inside a sheet or dialog; a text field keeps them for itself,
// and ↑ and ↓ stay with a control that uses them (a list, a multi-line field, a slider, a group of
// segments or radio buttons). The area takes no focus itself (Tab goes from one thing that shows its
// focus to the next); a control inside it that Tab reaches off-screen is scrolled into view. The keys
// move the page as the user's own scrolling does (scroll-bar actions).
class KeyboardNav {
public:
    KeyboardNav() = delete;

    static void installBackKeys(QWidget* page, std::function<void()> back);
    static void installScrollKeys(QWidget* owner, QAbstractScrollArea* area);
    // Whether the focus is in a sheet or dialog over the window.
    static bool focusInOverlay();
    // Whether `w` uses ↑ and ↓ itself.
    static bool usesVerticalArrows(const QWidget* w);
};

} // namespace lumavo
