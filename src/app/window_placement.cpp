/*
 * Computes and applies the main window's geometry. restore sets a minimum size, reads the saved
 * geometry from the preferences store and either applies and fits it or centres a first-start
 * rectangle, then attaches a ScreenFollower. The follower calls fitToScreen whenever the window's
 * screen or that screen's available area changes. fitToScreen resets the minimum and, for a normal
 * window, moves and shrinks it with fitInside, using the real frame once the window is visible.
 * remember stores saveGeometry as base64 under kKey. A store error on either side is logged and
 * otherwise ignored.
 */
#include "app/window_placement.h"

#include "platform/preferences_store.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>

namespace lumavo {

namespace {

QScreen* screenOf(const QWidget* window) {
    // Falls back to the primary screen, which can itself be null when there are no screens, so
    // callers check.
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Fits the window again whenever its screen, or that screen's available area, changes.
class ScreenFollower : public QObject {
public:
    // Parented to the window, so it is deleted along with it.
    explicit ScreenFollower(QWidget* window) : QObject(window), m_window(window) {
        window->installEventFilter(this);
        watch(screenOf(window));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::ScreenChangeInternal) {
            // The new screen is watched before fitting, so later area changes on it are followed
            // too.
            watch(screenOf(m_window));
            WindowPlacement::fitToScreen(m_window);
        }
        // Returns false so the window still handles the event itself.
        return false;
    }

private:
    void watch(QScreen* screen) {
        if (screen == m_screen)
            return;
        if (m_screen)
            disconnect(m_screen, nullptr, this, nullptr);
        m_screen = screen;
        if (screen)
            connect(screen, &QScreen::availableGeometryChanged, this,
                    [this] { WindowPlacement::fitToScreen(m_window); });
    }

    QWidget* m_window;
    QPointer<QScreen> m_screen;
};

} // namespace

const char* const WindowPlacement::kKey = "window_geometry_v1";

QMargins WindowPlacement::assumedFrame() {
    // A title bar above, thin borders on the other sides.
    const int side = kFrameAllowance.width() / 2;
    // With kFrameAllowance 16x48 the sides get 8 each and the top gets 40, giving margins {8, 40,
    // 8, 8}.
    return {side, kFrameAllowance.height() - side, side, side};
}

QSize WindowPlacement::minimumFor(const QRect& available) {
    const QMargins frame = assumedFrame();
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    // On an available area of 400x500 the room is 384x452, so the minimum becomes 360x452;
    // expandedTo keeps it at least 1x1.
    return kMinimum.boundedTo(room).expandedTo(QSize(1, 1));
}

QRect WindowPlacement::fitInside(const QRect& client, const QMargins& frame, const QRect& available) {
    const QSize room(available.width() - frame.left() - frame.right(),
                     available.height() - frame.top() - frame.bottom());
    QRect r(client.topLeft(), client.size().boundedTo(room).expandedTo(QSize(1, 1)));
    // Right and bottom first, then left and top, so that the title bar is the part that stays on screen.
    r.moveRight(std::min(r.right(), available.right() - frame.right()));
    r.moveBottom(std::min(r.bottom(), available.bottom() - frame.bottom()));
    r.moveLeft(std::max(r.left(), available.left() + frame.left()));
    r.moveTop(std::max(r.top(), available.top() + frame.top()));
    return r;
}

QRect WindowPlacement::firstPlace(const QRect& available) {
    const QRect inner = available.marginsRemoved(assumedFrame());
    // The preferred size where it fits; never below the minimum the window enforces anyway.
    const QSize size = kPreferred.boundedTo(inner.size()).expandedTo(minimumFor(available));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(inner.center());
    return fitInside(r, assumedFrame(), available);
}

void WindowPlacement::restore(QWidget* window, const PreferencesStore& prefs) {
    const QScreen* screen = screenOf(window);
    // Without a screen the plain kMinimum is used.
    window->setMinimumSize(screen ? minimumFor(screen->availableGeometry()) : kMinimum);
    std::optional<QString> saved;
    try {
        saved = prefs.getString(QString::fromLatin1(kKey));
    } catch (const StoreError& e) {
        qDebug().noquote() << "window place could not be read:" << e.what();
    }
    // restoreGeometry returns false for data it cannot read; that case falls through to a
    // first-start placement.
    if (saved && window->restoreGeometry(QByteArray::fromBase64(saved->toLatin1()))) {
        // A place kept on another screen, or at another scale, can reach beyond this one.
        fitToScreen(window);
    } else if (!screen) {
        window->resize(kPreferred);
    } else {
        window->setGeometry(firstPlace(screen->availableGeometry()));
    }
    // Each call attaches another follower.
    new ScreenFollower(window);
}

void WindowPlacement::fitToScreen(QWidget* window) {
    const QScreen* screen = screenOf(window);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    // The minimum is updated even when the window's state skips the move below.
    window->setMinimumSize(minimumFor(available));
    // A maximized, full-screen or minimized window is left where it is.
    if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    QMargins frame = assumedFrame();
    if (window->isVisible()) {
        // The window manager's own frame, once there is one (none without a window manager).
        const QRect f = window->frameGeometry();
        const QRect g = window->geometry();
        frame =
            QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    const QRect fitted = fitInside(window->geometry(), frame, available);
    // setGeometry is called only when the rectangle actually changes.
    if (fitted != window->geometry())
        window->setGeometry(fitted);
}

void WindowPlacement::remember(const QWidget* window, PreferencesStore& prefs) {
    try {
        prefs.setString(QString::fromLatin1(kKey), QString::fromLatin1(window->saveGeometry().toBase64()));
    } catch (const StoreError& e) {
        qDebug().noquote() << "window place not stored:" << e.what();
    }
}

} // namespace lumavo
