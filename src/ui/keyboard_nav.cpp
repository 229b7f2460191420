#include "ui/keyboard_nav.h"

#include "ui/overlay.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QShortcut>

namespace lumavo {

void KeyboardNav::installBackKeys(QWidget* page, std::function<void()> back) {
    // QKeySequence::Back is Alt+Left here; the mouse's and keyboards' own back key too.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Back), QKeySequence(Qt::Key_Back)}) {
        auto* shortcut = new QShortcut(keys, page);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, page, back);
    }
}

void KeyboardNav::installScrollKeys(QWidget* owner, QAbstractScrollArea* area) {
    // Its keys work wherever the focus is, so the area itself is no Tab stop: it would hold the focus
    // with nothing to show for it.
    if (area)
        area->setFocusPolicy(Qt::NoFocus);
    const QPointer<QAbstractScrollArea> target(area);
    const std::pair<int, QAbstractSlider::SliderAction> keys[] = {
        {Qt::Key_Home, QAbstractSlider::SliderToMinimum},
        {Qt::Key_End, QAbstractSlider::SliderToMaximum},
        {Qt::Key_PageUp, QAbstractSlider::SliderPageStepSub},
        {Qt::Key_PageDown, QAbstractSlider::SliderPageStepAdd},
    };
    for (const auto& [key, action] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), owner);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, owner, [target, action = action] {
            if (target && target->isVisible() && !focusInOverlay())
                target->verticalScrollBar()->triggerAction(action);
        });
    }
}

bool KeyboardNav::focusInOverlay() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (qobject_cast<Overlay*>(w))
            return true;
    return false;
}

} // namespace lumavo
