/*
 * Exports the factory entry: a clockless speech-dispatcher factory on Linux, and a Qt factory
 * bound to *clock elsewhere.
 */
#include "platform/speech_library.h"

#include "platform/qt_speech_engine.h"

#ifdef Q_OS_LINUX
#include "platform/speechd_engine.h"
#endif

lumavo::SpeechEngineFactory* lumavo_speech_engines(lumavo::Clock* clock) {
#ifdef Q_OS_LINUX
    Q_UNUSED(clock);
    return new lumavo::SpeechdEngineFactory();
#else
    return new lumavo::QtSpeechEngineFactory(*clock);
#endif
}
