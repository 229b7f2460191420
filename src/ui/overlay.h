#pragma once

#include "ui/completion.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QVariantAnimation;

namespace lumavo {

// A modal layer over the whole window, the base of BottomSheet and AlertDialog: it dims the window,
// swallows the clicks meant for what lies behind it, and follows the window's size. A tap on the dimmed
// part or Esc closes it with -1 unless it is not dismissible.
//
// It closes once, with a result (close()); the code awaiting result() resumes from the event loop and
// only then is the overlay (with its content) deleted, so the awaiting code may still read the content.
class Overlay : public QWidget {
    Q_OBJECT
public:
    ~Overlay() override;

    void setDismissible(bool dismissible) { m_dismissible = dismissible; }
    bool isDismissible() const { return m_dismissible; }

    // Closes with `result`; later calls are ignored.
    void close(int result);
    bool isClosed() const { return m_done.isDone(); }
    // Completes with the result of close(), or -1 when the overlay is destroyed without one.
    QCoro::Task<int> result();

    // Closes the overlay that holds `w` (its content or anything inside it); false when none does.
    static bool close(QWidget* w, int result);
    // The overlay that holds `w`, or null.
    static Overlay* enclosing(QWidget* w);

    // Entry animations on or off (off: screenshot tests see the end state at once).
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();
    // 0..1 while it comes in; 1 once it is fully shown.
    qreal shownFraction() const { return m_shown; }

signals:
    void closed(int result);
    // Esc or a tap on the dimmed part while not dismissible: content may ask the user and close it.
    void dismissRefused();

protected:
    // Parented to the window of `anyWidgetInWindow`; call open() once the content is in place.
    explicit Overlay(QWidget* anyWidgetInWindow, int enterMs);
    // Shows it over the window, focuses the first focusable widget inside and starts the entry animation.
    void open();
    // Places the content for the overlay's current size and shownFraction().
    virtual void layoutContent() = 0;
    // The part of the overlay that is not dimmed background, in overlay coordinates.
    virtual QRect panelRect() const = 0;

    void paintScrim(QPainter& p);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Tab moves round the overlay's own widgets, never to those behind it.
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    QList<QWidget*> focusables() const;

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_focusBefore;
    Completion<int> m_done;
    QVariantAnimation* m_enter;
    qreal m_shown = 1.0;
    bool m_dismissible = true;
    bool m_pressOutside = false;
};

} // namespace lumavo
