/*
 * Keeps one application-wide event filter, made at startup, that flips a keyboard/pointer flag
 * from the input it sees. Non-modifier keys and Tab focus turn the flag on; presses, touches and
 * mouse focus turn it off. Each change syncs the focus-change attribute of the focused and active
 * windows and repaints the focused widget and its parent. While the flag is off, a focused plain
 * QPushButton or QToolButton is painted here without its focus state.
 */
#include "ui/focus_modality.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <typeinfo>

namespace lumavo {

namespace {

// The single instance, owned by the application object; the destructor clears this pointer.
FocusModality* s_instance = nullptr;

// The buttons' own option makers, which Qt keeps protected.
struct PushAccess : QPushButton {
    using QPushButton::initStyleOption;
};
struct ToolAccess : QToolButton {
    using QToolButton::initStyleOption;
};

bool isModifier(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

void startWatching() {
    FocusModality::install();
}

} // namespace

// Runs once the QCoreApplication exists, so the filter is in place before any window opens.
Q_COREAPP_STARTUP_FUNCTION(startWatching)

FocusModality::FocusModality(QObject* parent) : QObject(parent) {
    // A filter on the application object sees every event sent to any object before the receiver
    // does.
    parent->installEventFilter(this);
}

FocusModality::~FocusModality() {
    if (s_instance == this)
        s_instance = nullptr;
}

void FocusModality::install() {
    if (!s_instance && QCoreApplication::instance())
        s_instance = new FocusModality(QCoreApplication::instance());
}

FocusModality* FocusModality::instance() {
    install();
    return s_instance;
}

bool FocusModality::keyboard() {
    const FocusModality* m = instance();
    // With no application there is no filter, so focus is reported as shown.
    return !m || m->m_keyboard;
}

bool FocusModality::shows(const QWidget* w) {
    return w && w->hasFocus() && keyboard();
}

void FocusModality::setKeyboard(bool keyboard) {
    if (FocusModality* m = instance())
        m->set(keyboard);
}

void FocusModality::set(bool keyboard) {
    if (m_keyboard == keyboard)
        return;
    m_keyboard = keyboard;
    QWidget* focus = QApplication::focusWidget();
    // Both windows are set because the focused widget's window may differ from the active one.
    for (QWidget* w : {focus ? focus->window() : nullptr, QApplication::activeWindow()})
        if (w)
            w->setAttribute(Qt::WA_KeyboardFocusChange, keyboard);
    if (focus) {
        // The ring is the control's, or its card's around it.
        focus->update();
        if (QWidget* parent = focus->parentWidget())
            parent->update();
    }
}

bool FocusModality::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        // A lone modifier, such as Shift held for a Shift-click, leaves the mode unchanged.
        if (!isModifier(static_cast<QKeyEvent*>(event)->key()))
            set(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        set(false);
        break;
    case QEvent::FocusIn:
        if (watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                set(true);
            else if (reason == Qt::MouseFocusReason)
                set(false);
            // Qt turns it on at a Tab and leaves it; the style's frames follow the mode instead.
            static_cast<QWidget*>(watched)->window()->setAttribute(Qt::WA_KeyboardFocusChange, m_keyboard);
        }
        break;
    case QEvent::Paint:
        // Returning true swallows the paint event, so the button's own paintEvent, which would
        // draw the focus state, never runs.
        if (!m_keyboard && watched->isWidgetType() && static_cast<QWidget*>(watched)->hasFocus())
            return paintUnfocused(static_cast<QWidget*>(watched));
        break;
    default:
        break;
    }
    return false;
}

bool FocusModality::paintUnfocused(QWidget* w) {
    // What the two buttons' paintEvent() does, with the focus left out of the option. Only these exact
    // classes: a subclass may paint in its own way.
    if (typeid(*w) == typeid(QPushButton)) {
        auto* b = static_cast<QPushButton*>(w);
        QStylePainter p(b);
        QStyleOptionButton option;
        (b->*(&PushAccess::initStyleOption))(&option);
        option.state &= ~QStyle::State_HasFocus;
        p.drawControl(QStyle::CE_PushButton, option);
        return true;
    }
    if (typeid(*w) == typeid(QToolButton)) {
        auto* b = static_cast<QToolButton*>(w);
        QStylePainter p(b);
        QStyleOptionToolButton option;
        (b->*(&ToolAccess::initStyleOption))(&option);
        option.state &= ~QStyle::State_HasFocus;
        p.drawComplexControl(QStyle::CC_ToolButton, option);
        return true;
    }
    return false;
}

} // namespace lumavo
