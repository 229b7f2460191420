#pragma once

#include "core/async.h"
#include "live_web/live_web_export.h"
#include "platform/live_room.h"

#include <QtGlobal>
#include <memory>

class QWebEngineProfile;

namespace lumavo {

// Makes rooms on the web engine. Its rooms share one private profile (nothing kept on disk), which goes
// after the last page made on it.
class LUMAVO_LIVE_WEB LiveWebRooms : public LiveRooms {
public:
    LiveWebRooms();
    ~LiveWebRooms() override;
    // Starts the engine, then makes the profile on a later turn of the event loop: each step holds the UI
    // thread for a part of what the two hold together.
    QCoro::Task<bool> warmUp() override;
    // Makes what the warm-up has not made yet on the spot.
    std::unique_ptr<LiveRoom> createRoom() override;

    // The web engine's switches the process needs before its first page; idempotent.
    static void prepareEngine();

private:
    void _startEngine();
    void _makeProfile();

    bool m_engineStarted = false;
    std::shared_ptr<QWebEngineProfile> m_profile;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo

// The one entry point the app resolves when it loads this library: a new factory, owned by the caller.
extern "C" LUMAVO_LIVE_WEB lumavo::LiveRooms* lumavo_live_web_rooms();
