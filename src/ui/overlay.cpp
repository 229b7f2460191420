/*
 * Base of the window-wide modal layers. It is a child of the window, follows the window's size
 * through an event filter, dims what lies behind in step with the entry animation, and keeps
 * clicks and Tab inside itself. open() sizes it, records the focused widget, shows and raises it,
 * focuses the first tab-reachable child and starts the 0 to 1 animation that drives
 * layoutContent(). close() acts once: it hides the overlay, gives the focus back, emits closed()
 * and completes the shared completion, and the overlay is deleted only after the awaiting code has
 * resumed. The destructor completes with -1 for anyone still waiting.
 */
#include "ui/overlay.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

namespace lumavo {

namespace {
// Read by every overlay in open(); changed through setAnimationsEnabled().
bool g_animations = true;
// Scrim opacity when fully shown. paintScrim() scales it by m_shown, so it is 0.27 halfway through
// the entry.
constexpr qreal kScrimAlpha = 0.54;
} // namespace

Overlay::Overlay(QWidget* anyWidgetInWindow, int enterMs)
    : QWidget(anyWidgetInWindow ? anyWidgetInWindow->window() : nullptr), m_window(parentWidget()),
      m_enter(new QVariantAnimation(this)) {
    // Clicks that the overlay does not use still stop here instead of reaching the window behind.
    setAttribute(Qt::WA_NoMousePropagation);
    // It takes the focus only when nothing inside it can (open() gives it); a click on a part that takes
    // no focus (a chip, the sheet's background) leaves the focus where it is, in a field being written.
    setFocusPolicy(Qt::NoFocus);
    m_enter->setStartValue(0.0);
    m_enter->setEndValue(1.0);
    m_enter->setDuration(enterMs);
    m_enter->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step moves the content and repaints the scrim at the new fraction.
    connect(m_enter, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_shown = v.toReal();
        layoutContent();
        update();
    });
    if (m_window)
        m_window->installEventFilter(this);
    hide();
}

Overlay::~Overlay() {
    // Nobody is left waiting for ever, also when the window takes the overlay down with it.
    m_done.complete(-1);
}

void Overlay::open() {
    if (m_window)
        setGeometry(m_window->rect());
    // With animations off the overlay starts fully shown, so its first paint is already the end
    // state.
    m_shown = g_animations ? 0.0 : 1.0;
    layoutContent();
    // Read before show() and the focus change below, so that close() can return the focus where
    // the user was.
    m_focusBefore = QApplication::focusWidget();
    show();
    raise();
    const QList<QWidget*> candidates = focusables();
    (candidates.isEmpty() ? this : candidates.first())->setFocus(Qt::OtherFocusReason);
    if (g_animations)
        m_enter->start();
}

void Overlay::close(int result) {
    // A second close() returns here, which makes the result, the signal and the deletion happen
    // once.
    if (m_done.isDone())
        return;
    m_enter->stop();
    hide();
    // The focus goes back only if that widget still exists and is visible.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    emit closed(result);
    // The QPointer skips deleteLater() when the overlay was already destroyed by the time the
    // callback runs.
    m_done.complete(result, [self = QPointer<Overlay>(this)] {
        if (self)
            self->deleteLater();
    });
}

QCoro::Task<int> Overlay::result() {
    Completion<int> done = m_done;
    co_return co_await done;
}

bool Overlay::close(QWidget* w, int result) {
    Overlay* o = enclosing(w);
    if (!o)
        return false;
    o->close(result);
    return true;
}

Overlay* Overlay::enclosing(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* o = qobject_cast<Overlay*>(p))
            return o;
    return nullptr;
}

void Overlay::setAnimationsEnabled(bool enabled) {
    g_animations = enabled;
}

bool Overlay::animationsEnabled() {
    return g_animations;
}

void Overlay::paintScrim(QPainter& p) {
    p.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(kScrimAlpha * m_shown)));
}

bool Overlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize)
        setGeometry(m_window->rect());
    return QWidget::eventFilter(watched, event);
}

void Overlay::mousePressEvent(QMouseEvent* e) {
    // Dismissal needs both the press and the release outside the panel, so a drag that starts in a
    // field and ends on the scrim does not close it.
    m_pressOutside = !panelRect().contains(e->position().toPoint());
    e->accept();
}

void Overlay::mouseReleaseEvent(QMouseEvent* e) {
    const bool outside = !panelRect().contains(e->position().toPoint());
    if (m_pressOutside && outside && e->button() == Qt::LeftButton) {
        if (m_dismissible)
            close(-1);
        else if (!isClosed())
            emit dismissRefused();
    }
    m_pressOutside = false;
    e->accept();
}

void Overlay::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (m_dismissible)
            close(-1);
        else if (!isClosed())
            emit dismissRefused();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
}

QList<QWidget*> Overlay::focusables() const {
    QList<QWidget*> out;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(this))
            out << w;
    return out;
}

bool Overlay::focusNextPrevChild(bool next) {
    const QList<QWidget*> candidates = focusables();
    // Returning true even with nothing to focus stops Tab from reaching widgets behind the
    // overlay.
    if (candidates.isEmpty())
        return true;
    const int at = int(candidates.indexOf(QApplication::focusWidget()));
    const int n = int(candidates.size());
    // Wraps round: with 3 candidates, next from index 2 gives (2+1)%3 = 0, and previous from 0
    // gives (0+2)%3 = 2. Focus outside the list goes to the first or the last candidate.
    const int to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    candidates[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Overlay::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The content is placed again whenever the overlay's own size changes, including the resizes
    // that the window filter causes.
    layoutContent();
}

} // namespace lumavo
