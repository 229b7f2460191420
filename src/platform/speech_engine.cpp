#include "platform/speech_engine.h"

namespace lumavo {

// Here, so that the factories' type information exists once, in the interfaces' library.
SpeechEngineFactory::~SpeechEngineFactory() = default;

} // namespace lumavo
