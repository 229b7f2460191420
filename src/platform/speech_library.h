#pragma once

#include "platform/media_export.h"

namespace lumavo {
class Clock;
class SpeechEngineFactory;
} // namespace lumavo

// The speech library's one entry: a new factory (the caller's) of this system's engines, speech-dispatcher's
// on Linux and Qt TextToSpeech's elsewhere, whose timers run on `clock`.
extern "C" LUMAVO_SPEECH lumavo::SpeechEngineFactory* lumavo_speech_engines(lumavo::Clock* clock);
