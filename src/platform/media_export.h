#pragma once

#include <QtGlobal>

// Audio and speech are three shared libraries: their interfaces (one copy of their meta-objects and type
// information for the app and the two libraries below), the player and the engines, which the app loads
// on first use so that start-up maps none of Qt Multimedia, Qt TextToSpeech or speech-dispatcher's client.
// What each exports is marked, as Windows needs.
#if defined(LUMAVO_MEDIA_API_BUILD)
#define LUMAVO_MEDIA_API Q_DECL_EXPORT
#else
#define LUMAVO_MEDIA_API Q_DECL_IMPORT
#endif

#if defined(LUMAVO_AUDIO_BUILD)
#define LUMAVO_AUDIO Q_DECL_EXPORT
#else
#define LUMAVO_AUDIO Q_DECL_IMPORT
#endif

#if defined(LUMAVO_SPEECH_BUILD)
#define LUMAVO_SPEECH Q_DECL_EXPORT
#else
#define LUMAVO_SPEECH Q_DECL_IMPORT
#endif
