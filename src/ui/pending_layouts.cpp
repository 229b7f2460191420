/*
 * Flushes posted layout requests for every object, repeatedly, so that nested layouts settle.
 */
#include "ui/pending_layouts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace lumavo {

void settlePendingLayouts(const QWidget* w) {
    // A widget placed directly in its window gets three passes, and the window itself gets two.
    int levels = 2;
    for (const QWidget* p = w; p && !p->isWindow(); p = p->parentWidget())
        ++levels;
    for (int i = 0; i < levels; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

} // namespace lumavo
