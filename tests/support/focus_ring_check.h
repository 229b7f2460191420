#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QWidget>

namespace lumavo::test {

// Whether `w`, which has the focus, looks different from itself without it: its ring, or its card's
// around it. The focus is given back as the app gives it (no key, no click), so the mode stays.
inline bool ringShows(QWidget* w, int room = 4) {
    QWidget* window = w->window();
    QWidget* ringed = w->parentWidget() ? w->parentWidget() : w;
    const QRect area =
        QRect(ringed->mapTo(window, QPoint(0, 0)), ringed->size()).adjusted(-room, -room, room, room);
    QCoreApplication::processEvents();
    const QImage focused = window->grab(area).toImage();
    w->clearFocus();
    QCoreApplication::processEvents();
    const QImage unfocused = window->grab(area).toImage();
    w->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    return focused != unfocused;
}

} // namespace lumavo::test
