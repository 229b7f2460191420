#pragma once

#include <QObject>

class QWidget;

namespace lumavo {

// Whether the keyboard's focus is shown. After a key (Tab, an arrow, Enter, any key but a lone modifier)
// the focused control shows its ring; after a click or a tap none does until the keyboard is used again,
// also where the app moves the focus itself (a page that opens, a dialog's first action).
//
//     if (FocusModality::shows(this))
//         FocusRing::paint(p, box, radius, room);
//
// It watches the application's input from the application's start. While the focus is not shown, the
// window's Qt::WA_KeyboardFocusChange is off (the style's own focus frames follow it), and a plain
// QPushButton or QToolButton paints without its focused state, so the style sheet's :focus rings stay
// off too. Text fields show their focus either way: the caret is there.
class FocusModality : public QObject {
    Q_OBJECT
public:
    // Whether the keyboard was used last.
    static bool keyboard();
    // Whether `w` has the focus and shows it.
    static bool shows(const QWidget* w);
    // The mode as a click (false) or a key (true) leaves it; for tests that set the focus by hand.
    static void setKeyboard(bool keyboard);
    // Starts watching (done at the application's start; later calls do nothing).
    static void install();

    ~FocusModality() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit FocusModality(QObject* parent);
    static FocusModality* instance();
    void set(bool keyboard);
    bool paintUnfocused(QWidget* w);

    bool m_keyboard = false;
};

} // namespace lumavo
