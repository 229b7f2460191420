#include "ui/keyboard_nav.h"

#include "ui/overlay.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTabBar>
#include <QTextEdit>

namespace lumavo {

namespace {

// The body areas of the pages, for the keys that cannot be shortcuts: ↑ and ↓ go to the focused control
// first when it uses them, and a control that Tab reaches is scrolled into view.
class BodyAreas : public QObject {
public:
    static BodyAreas& instance() {
        static QPointer<BodyAreas> areas;
        if (!areas)
            areas = new BodyAreas(QCoreApplication::instance());
        return *areas;
    }

    void add(QAbstractScrollArea* area) {
        m_areas.removeAll(nullptr);
        m_areas.append(area);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched->isWidgetType())
            return arrowKey(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)
                bringIntoView(static_cast<QWidget*>(watched));
        }
        return false;
    }

private:
    explicit BodyAreas(QObject* app) : QObject(app) { app->installEventFilter(this); }

    // The area ↑ and ↓ move while the focus is on `focus` (or on nothing, in `window`).
    QAbstractScrollArea* areaFor(const QWidget* focus, const QWidget* window) const {
        for (const QPointer<QAbstractScrollArea>& a : m_areas)
            if (a && focus && a->isAncestorOf(focus) && a->isVisible())
                return a;
        for (const QPointer<QAbstractScrollArea>& a : m_areas)
            if (a && a->isVisible() && a->window() == window)
                return a;
        return nullptr;
    }

    bool arrowKey(QWidget* receiver, QKeyEvent* e) {
        if (e->key() != Qt::Key_Up && e->key() != Qt::Key_Down)
            return false;
        if ((e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        // Only where the key starts: the focused widget, or the window when nothing has the focus.
        QWidget* focus = QApplication::focusWidget();
        if (focus ? receiver != focus : !receiver->isWindow())
            return false;
        if (KeyboardNav::focusInOverlay() || (focus && KeyboardNav::usesVerticalArrows(focus)))
            return false;
        QAbstractScrollArea* area = areaFor(focus, receiver->window());
        if (!area)
            return false;
        area->verticalScrollBar()->triggerAction(e->key() == Qt::Key_Up
                                                     ? QAbstractSlider::SliderSingleStepSub
                                                     : QAbstractSlider::SliderSingleStepAdd);
        e->accept();
        return true;
    }

    void bringIntoView(QWidget* w) const {
        for (const QPointer<QAbstractScrollArea>& a : m_areas) {
            auto* scroll = qobject_cast<QScrollArea*>(a.data());
            if (scroll && scroll->widget() && scroll->widget()->isAncestorOf(w))
                scroll->ensureWidgetVisible(w);
        }
    }

    QList<QPointer<QAbstractScrollArea>> m_areas;
};

} // namespace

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
    if (area) {
        area->setFocusPolicy(Qt::NoFocus);
        BodyAreas::instance().add(area);
    }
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

bool KeyboardNav::usesVerticalArrows(const QWidget* w) {
    if (qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSlider*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QTabBar*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w))
        return true;
    // Segments and radio buttons move among themselves.
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->autoExclusive() || (b->group() && b->group()->buttons().size() > 1);
    return false;
}

} // namespace lumavo
