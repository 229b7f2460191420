#include "platform/audio_player.h"

namespace lumavo {

// Here, so that the factories' type information exists once, in the interfaces' library.
AudioPlayerFactory::~AudioPlayerFactory() = default;

} // namespace lumavo
