#include "platform/live_room.h"

namespace lumavo {

// Defined here so the room's type information exists once, in this library, for the app and the web part.
LiveRoom::~LiveRoom() = default;
LiveRooms::~LiveRooms() = default;

} // namespace lumavo
