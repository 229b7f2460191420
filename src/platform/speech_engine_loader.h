#pragma once

#include "platform/late_library.h"
#include "platform/speech_engine.h"

#include <memory>

namespace lumavo {

class Clock;

// The engines of the real platform, from the speech library beside the app: its speech client (and Qt
// TextToSpeech) is mapped when the first engine is made (or read ahead), never at start-up. Without the
// library every engine fails to open with kUnavailable.
class SpeechEngineLoader : public SpeechEngineFactory {
public:
    // The library is looked for in `dir`; its engines run their timers on `clock`.
    SpeechEngineLoader(const QString& dir, Clock& clock);
    ~SpeechEngineLoader() override;

    std::unique_ptr<SpeechEngine> create() override;
    // Maps the library on a worker thread, so that the first page that reads aloud does not wait for it.
    void readAhead() { m_library.readAhead(); }

    static QString libraryPath(const QString& dir);
    static const QString kUnavailable;

private:
    LateLibrary m_library; // goes last: the factory's code is in it
    Clock& m_clock;
    std::unique_ptr<SpeechEngineFactory> m_factory;
};

} // namespace lumavo
