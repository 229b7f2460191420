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

// Lets a shown page finish what it posted to itself (pushes, layout requests, late restyles): `rounds` of
// delivering what is posted, then what the event loop has pending.
inline void settleEvents(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace lumavo::test
