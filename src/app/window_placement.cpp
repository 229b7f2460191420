#include "app/window_placement.h"

#include "platform/preferences_store.h"

#include <QDebug>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <optional>

namespace lumavo {

const char* const WindowPlacement::kKey = "window_geometry_v1";

QRect WindowPlacement::firstPlace(const QRect& available) {
    // The frame: a title bar above, thin borders on the other sides.
    const int side = kFrameAllowance.width() / 2;
    const QRect inner = available.adjusted(side, kFrameAllowance.height() - side, -side, -side);
    // The preferred size where it fits; never below the minimum the window enforces anyway.
    const QSize size = kPreferred.boundedTo(inner.size()).expandedTo(kMinimum.boundedTo(available.size()));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(inner.center());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.top() < available.top())
        r.moveTop(available.top());
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    return r;
}

void WindowPlacement::restore(QWidget* window, const PreferencesStore& prefs) {
    window->setMinimumSize(kMinimum);
    std::optional<QString> saved;
    try {
        saved = prefs.getString(QString::fromLatin1(kKey));
    } catch (const StoreError& e) {
        qDebug().noquote() << "window place could not be read:" << e.what();
    }
    // restoreGeometry() moves and shrinks a place that no longer fits onto the screen.
    if (saved && window->restoreGeometry(QByteArray::fromBase64(saved->toLatin1())))
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        window->resize(kPreferred);
        return;
    }
    window->setGeometry(firstPlace(screen->availableGeometry()));
}

void WindowPlacement::remember(const QWidget* window, PreferencesStore& prefs) {
    try {
        prefs.setString(QString::fromLatin1(kKey), QString::fromLatin1(window->saveGeometry().toBase64()));
    } catch (const StoreError& e) {
        qDebug().noquote() << "window place not stored:" << e.what();
    }
}

} // namespace lumavo
