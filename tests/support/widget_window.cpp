/*
 * The window is destroyed, and then its deferred deletes are run, before the platform member goes.
 */
#include "support/widget_window.h"

#include "ui/snack_bar.h"

#include <QCoreApplication>

namespace lumavo::test {

WidgetWindow::WidgetWindow(QSize size) {
    window->resize(size);
    layout = new QVBoxLayout(window.get());
}

WidgetWindow::~WidgetWindow() {
    // This runs in the destructor body, so it comes before any member is destroyed.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString WidgetWindow::snack() const {
    SnackBar* bar = SnackBar::current(window.get());
    return bar ? bar->text() : QString();
}

} // namespace lumavo::test
