#include "platform/live_room.h"

namespace lumavo {

// Defined here so the rooms' and the error's type information exist once, in this library, for the app and
// the web part.
LiveRoomError::~LiveRoomError() = default;
LiveRoom::~LiveRoom() = default;
LiveRooms::~LiveRooms() = default;

QCoro::Task<bool> LiveRooms::warmUp() {
    co_return true;
}

} // namespace lumavo
