#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace lumavo::test {

// Delivers what is posted, then what was deleted later: pages resume their openers from the event loop and
// go with deleteLater(), so a cleanup() that calls this starts the next case without them.
inline void flushPostedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace lumavo::test
